#include "engine/EngineSession.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    EngineSession session;
    if (const std::optional<int> exitCode = session.begin())
        return *exitCode;
    return app.exec();
}
