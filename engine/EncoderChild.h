#pragma once

#include <QList>

class QProcess;

// Every process the engine starts is the encoder; it must never outlive the engine.
namespace EncoderChild
{

// Sets process up so that the kernel kills it when the engine ends, however the engine
// ends (a child whose engine is gone before that holds does not start at all), and keeps
// the given descriptors open in it, so it can open them by their /proc/self/fd names.
void bindToEngine(QProcess& process, const QList<int>& passedDescriptors);

} // namespace EncoderChild
