// What the engine runs with: the encoder's work copy, put back before each launch.
#include "app/ClipmillDlg.h"

#include "contract/WorkCopy.h"

QString CClipmillDlg::RestoreEncoder()
{
    if (WorkCopy::ensure(m_strAppDll, m_strWorkDll))
        return {};
    return QStringLiteral("The encoder is missing and cannot be restored from:\r\n\r\n") +
           m_strAppDll;
}
