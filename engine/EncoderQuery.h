// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/EncoderChild.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>

// One short run of the encoder to learn something before the job (its codec list, the
// source's facts). It is bounded in time and runs beside the event loop, so that a stop
// request or the window's going is heard meanwhile and ends it at once.
class EncoderQuery : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBoundMs = 10000;

    enum class Channel { Output, Log };

    explicit EncoderQuery(QObject* parent = nullptr);

    // Starts program with the arguments; finished() tells what it wrote on the channel.
    void start(const EncoderChild::Program& program, const QStringList& arguments, Channel channel,
               const QList<int>& passedDescriptors);
    // Ends a query under way; finished() does not follow.
    void abort();

Q_SIGNALS:
    // Once per start: what the encoder wrote, empty when it could not start or ran too long.
    void finished(const QByteArray& text);

private:
    void onFinished();
    void onError(QProcess::ProcessError error);

    QProcess m_process;
    QTimer m_bound;
    Channel m_channel = Channel::Output;
};
