// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QtTest>

// One window per user, without a second program: a lock whose holder never answers.
class TestSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit TestSingleInstance(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    // A lock whose holder never answers: the later start gives up within its bound.
    void holderThatNeverAnswers()
    {
        const QString folder = m_sandbox.runtimeFolder() + "/reelpress";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QLockFile held(folder + "/window.lock");
        QVERIFY(held.tryLock(0));
        SingleInstance later;
        QCOMPARE(later.start({}, 200), SingleInstance::Start::NoAnswer);
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestSingleInstance, QCoreApplication)
#include "tst_SingleInstance.moc"
