#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

// One window per user: the engine's stop endpoint and the work copy of the encoder are the
// user's, so two windows would stop each other's engines and delete each other's encoder.
// The first start holds a lock in the runtime folder and listens beside it; a later start
// asks that window to come forward and ends.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Start {
        First,      // this process runs the user's window
        HandedOver, // another window of this user runs and was asked to come forward
        NoAnswer,   // another window holds the lock but did not answer within the bound
    };

    static constexpr int kAnswerBoundMs = 5000;

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Without a usable runtime folder there is nothing to agree on, and this start is First.
    Start start(int boundMs = kAnswerBoundMs);

Q_SIGNALS:
    // A later start asked the running window to come forward.
    void comeForwardRequested();

private:
    void listen(const QString& name);
    void answer();

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
