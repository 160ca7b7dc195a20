#include "run/EngineLink.h"

EngineLink::EngineLink(QObject* parent) : QObject(parent) {}
