// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EncoderQuery.h"

#include "engine/EncoderChild.h"

namespace
{

// Runs one encoder process under a time bound and hands back what it wrote on the chosen channel.
// A normal end, a failed start and the timeout each lead to finished(), and each stops the timer
// on the way.
constexpr int kReapMs = 1000;

} // namespace

EncoderQuery::EncoderQuery(QObject* parent) : QObject(parent)
{
    m_bound.setSingleShot(true);
    m_bound.setInterval(kBoundMs);
    connect(&m_bound, &QTimer::timeout, this, [this] {
        abort();
        Q_EMIT finished({});
    });
    connect(&m_process, &QProcess::finished, this, &EncoderQuery::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &EncoderQuery::onError);
}

void EncoderQuery::start(const EncoderChild::Program& program, const QStringList& arguments,
                         Channel channel, const QList<int>& passedDescriptors)
{
    m_channel = channel;
    m_process.setStandardInputFile(QProcess::nullDevice());
    if (channel == Channel::Output)
        m_process.setStandardErrorFile(QProcess::nullDevice());
    else
        m_process.setStandardOutputFile(QProcess::nullDevice());
    m_bound.start();
    EncoderChild::start(m_process, program, arguments, passedDescriptors);
}

void EncoderQuery::abort()
{
    m_bound.stop();
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Waiting for the killed process would emit its finished signal and run onFinished() inside
    // abort(), so its signals are held back until it is reaped.
    m_process.blockSignals(true);
    m_process.kill();
    m_process.waitForFinished(kReapMs);
    m_process.blockSignals(false);
}

void EncoderQuery::onFinished()
{
    m_bound.stop();
    Q_EMIT finished(m_channel == Channel::Output ? m_process.readAllStandardOutput()
                                                 : m_process.readAllStandardError());
}

void EncoderQuery::onError(QProcess::ProcessError error)
{
    // A crash is followed by the process's own finished signal, so reporting it here too would
    // emit finished() twice.
    if (error != QProcess::FailedToStart)
        return;
    m_bound.stop();
    Q_EMIT finished({});
}
