// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sources/VDateTimeEdit.h"

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;

// "Trim Video": the start and end of one source in whole seconds. The caller sets the four
// inputs, runs it, and after OK reads a range with 0 <= m_nStart < m_nEnd, and m_nEnd no
// later than m_nDuration whenever the source lasts a second or more.
class CRangeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CRangeDialog(QWidget* parent = nullptr);
    ~CRangeDialog() override;

    // Initialises the controls from the inputs and runs the dialog through runModal,
    // which gives QDialog::Accepted or Rejected.
    int DoModal(const std::function<int(QDialog&)>& runModal);

    bool OnInitDialog();
    void OnAll();
    void OnOK();
    // Every way of accepting, Enter included, corrects the range first.
    void accept() override;

    VDateTimeEdit m_editStart; // control 1048
    VDateTimeEdit m_editEnd;   // control 1049
    int m_nStart = 0;
    int m_nEnd = 0;
    int m_nDuration = 0;
    QString m_strFile;
    QLabel* m_staticLength = nullptr; // control 1047
    QLabel* m_staticFile = nullptr;   // control 1046

private:
    void DoDataExchange();
    void showEnd(int seconds);
    int endSeconds() const;

    // The end field holds times of day only; a longer end put there by the program is kept
    // as long as the field still shows what it was given.
    int m_endShown = 0;
    QString m_endShownText;
};
