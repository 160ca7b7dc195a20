#pragma once

#include <QString>
#include <functional>

// Asks the running engine to stop through its stop endpoint in the runtime folder and
// waits, at most boundMs, for its answer that the encoder has ended. While the endpoint
// is not there yet, it tries again as long as engineMayListen() holds (an engine that was
// just started may not listen yet). True when the engine answered.
bool requestEngineStop(const QString& runtimeFolder, int boundMs,
                       const std::function<bool()>& engineMayListen);
