// What the engine runs with and what it leaves: the encoder's work copy, put back before
// each launch, and an engine still running when the window closes.
#include "app/ClipmillDlg.h"

#include "contract/WorkCopy.h"
#include "run/EngineLink.h"
#include "run/EngineStop.h"

#include <QEventLoop>
#include <QFile>

QString CClipmillDlg::RestoreEncoder()
{
    if (WorkCopy::ensure(m_strAppDll, m_strWorkDll))
        return {};
    return QStringLiteral("The encoder is missing and cannot be restored from:\r\n\r\n") +
           m_strAppDll;
}

// Asks the engine of the run under way to stop and waits for it, a bounded time, taking no
// input meanwhile: the window is closing. What the run was writing is removed.
void CClipmillDlg::EndEngineRun()
{
    if (!m_engineLink->runAlive())
        return;
    m_engineLink->holdRun();
    EngineStop stop;
    QEventLoop wait;
    connect(&stop, &EngineStop::finished, &wait, &QEventLoop::quit);
    stop.request(m_engineLink->runtimeFolder(), EngineStop::kAnswerBoundMs,
                 [this] { return m_engineLink->runAlive(); });
    if (stop.isPending())
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    m_engineLink->endRun();
    QFile::remove(m_batch.m_bProbing ? m_strProbeBitmap : m_strJobOutput);
}
