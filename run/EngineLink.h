#pragma once

#include <QObject>

// The window's end of the engine channel for one engine run at a time: it listens on the
// window's socket and hands every well-formed report to the window as (wParam, lParam).
class EngineLink : public QObject {
    Q_OBJECT

public:
    explicit EngineLink(QObject* parent = nullptr);

Q_SIGNALS:
    void message(int wParam, int lParam);
};
