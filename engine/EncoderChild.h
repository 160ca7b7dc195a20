// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

class QProcess;

// Every process the engine starts is the encoder; it must never outlive the engine.
namespace EncoderChild
{

// The encoder as it is started: from its open file, whatever is at any path meanwhile, and
// shown by a name people can read (argument zero) rather than by a descriptor.
struct Program {
    int descriptor = -1;
    QByteArray name;
};

// Starts program in process with the arguments, so that the kernel kills it when the engine
// ends, however the engine ends (a child whose engine is gone before that holds does not start
// at all), and keeps the given descriptors open in it, so it can open them by their
// /proc/self/fd names. It gets a fixed environment of its own, none of the caller's.
void start(QProcess& process, const Program& program, const QStringList& arguments,
           const QList<int>& passedDescriptors);

} // namespace EncoderChild
