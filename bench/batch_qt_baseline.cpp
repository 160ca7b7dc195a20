// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The memory baseline of the batch benchmark: the least a shown Qt widget window costs.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    QLabel label(QStringLiteral("Baseline"), &dialog);
    dialog.resize(625, 435);
    dialog.show();
    QTimer::singleShot(200, &app, &QApplication::quit);
    return app.exec();
}
