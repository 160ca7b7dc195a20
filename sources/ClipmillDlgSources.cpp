/*
 * Defines the file-list handlers of CClipmillDlg, each with an empty body.
 */
#include "app/ClipmillDlg.h"

void CClipmillDlg::OnAdd() {}
void CClipmillDlg::OnRemove() {}
void CClipmillDlg::OnClear() {}
void CClipmillDlg::OnEdit() {}
void CClipmillDlg::OnDblclkFileList() {}
