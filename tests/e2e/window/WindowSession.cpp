// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/window/WindowSession.h"

#include "app/ClipmillDlg.h"
#include "contract/ProfileFile.h"
#include "resources/ControlIds.h"
#include "resources/DialogBuilder.h"
#include "sources/RangeDialog.h"
#include "sources/SourceColumns.h"
#include "tests/support/BatchRows.h"
#include "tests/support/TestSandbox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

namespace
{

// A time in seconds as the digits typed into an "hh:mm:ss" field.
QString typedDigits(int seconds)
{
    // 3725 seconds become "010205": 1 hour, 2 minutes, 5 seconds. Six digits hold only below 100
    // hours.
    return QString::asprintf("%02d%02d%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

void typeTime(VDateTimeEdit& field, int seconds)
{
    // Home comes first so that typing begins at the hours, wherever the cursor was left.
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_Home);
    QTest::keyClicks(&field, typedDigits(seconds));
}

} // namespace

WindowSession::WindowSession(TestSandbox& sandbox, int outerHeight)
{
    // The program folder holds option.ini and the probe bitmaps, a copy of the build's
    // engine (which takes probe bitmaps only in its own folder) and a link to its encoder image.
    const QString folder = sandbox.programFolder();
    const QString bin = QFile::decodeName(qgetenv("REEL_BIN_DIR")) + QLatin1Char('/');
    // The existence checks let a later session on the same sandbox reuse what an earlier one put
    // there. REEL_BIN_DIR must name the build's folder, and the program folder's path must end in
    // a slash, since names are simply appended.
    if (!QFileInfo::exists(folder + QStringLiteral("kodex")))
        QFile::copy(bin + QStringLiteral("kodex"), folder + QStringLiteral("kodex"));
    if (!QFileInfo::exists(folder + QStringLiteral("mp22.dll")))
        QFile::link(bin + QStringLiteral("mp22.dll"), folder + QStringLiteral("mp22.dll"));
    if (outerHeight > 0)
        ProfileFile::writeText(folder + QStringLiteral("option.ini"), QStringLiteral("Status"),
                               QStringLiteral("Height"), QString::number(outerHeight));

    // The dialog holds on to a shell it does not own, so the shell is made first. It is also
    // declared first in the class and therefore destroyed last.
    m_shell = std::make_unique<ScriptedShell>(folder);
    m_dlg = std::make_unique<CClipmillDlg>(*m_shell);
    m_dlg->OnInitDialog();
    m_dlg->show();
    // Connected only after OnInitDialog(), so the history starts with changes made after start-up.
    // A change may span several columns, hence the test that the status column lies within the
    // range.
    connect(BatchRows::fileList(*m_dlg)->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                if (topLeft.column() <= kFileStatus && kFileStatus <= bottomRight.column())
                    recordStatus(topLeft.row(), bottomRight.row());
            });
}

// Defined here because destroying the unique_ptr needs the complete CClipmillDlg, which the header
// only forward-declares.
WindowSession::~WindowSession() = default;

void WindowSession::recordStatus(int firstRow, int lastRow)
{
    for (int row = firstRow; row <= lastRow; ++row) {
        const QString status = cell(row, kFileStatus);
        // Histories go by row number, not by file. Only consecutive repeats are dropped: A, A, B,
        // A is kept as A, B, A.
        QStringList& history = m_statusHistory[row];
        if (history.isEmpty() || history.last() != status)
            history.append(status);
    }
}

void WindowSession::click(int id)
{
    auto* button = qobject_cast<QAbstractButton*>(m_dlg->control(id));
    // A failed check returns from this method alone; the caller runs on with the test already
    // marked as failed.
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

bool WindowSession::add(const QStringList& paths, int boundMs)
{
    // The answer is queued before the press, so that it is ready when the chooser is asked. The
    // wait then needs both an enabled Add button and equal row counts in the file list and the
    // data table.
    m_shell->fileChoices.append(paths);
    click(ControlId::kAdd);
    QWidget* addButton = m_dlg->control(ControlId::kAdd);
    return QTest::qWaitFor(
        [&] {
            return addButton->isEnabled() && BatchRows::rowCount(BatchRows::fileList(*m_dlg)) ==
                                                 BatchRows::rowCount(BatchRows::dataTable(*m_dlg));
        },
        boundMs);
}

void WindowSession::choose(int listId, int index)
{
    auto* list = qobject_cast<QComboBox*>(m_dlg->control(listId));
    QVERIFY(list);
    QVERIFY2(index < list->count(),
             qPrintable(QStringLiteral("list %1 has no entry %2").arg(listId).arg(index)));
    list->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a user's choice, so it is
    // sent by hand for handlers that listen to it.
    Q_EMIT list->activated(index);
}

void WindowSession::typeInto(int editId, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(m_dlg->control(editId));
    QVERIFY(edit);
    QVERIFY(edit->isEnabled());
    edit->setFocus();
    // Selecting everything makes the first typed key replace the old text. An empty text types
    // nothing and so cannot clear the edit; the final comparison would then fail, as it does when
    // the edit rejects a character.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QCOMPARE(edit->text(), text);
}

void WindowSession::trim(int row, int start, int end)
{
    QTreeView* list = BatchRows::fileList(*m_dlg);
    const QModelIndex item = list->model()->index(row, 0);
    QVERIFY(item.isValid());
    // A row outside the visible part has no spot in the viewport to click, so it is scrolled into
    // view first.
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    QVERIFY(list->selectionModel()->isRowSelected(row));
    bool asked = false;
    // The handler must be set before Edit is pressed, because it plays the user while that press
    // is still being handled. It captures locals by reference, so it is removed again before they
    // go out of scope.
    m_shell->onDialog = [&](QDialog& dialog) {
        asked = true;
        auto& range = static_cast<CRangeDialog&>(dialog);
        range.show();
        typeTime(range.m_editStart, start);
        typeTime(range.m_editEnd, end);
        QTest::mouseClick(qobject_cast<QAbstractButton*>(control(&range, ControlId::kOk)),
                          Qt::LeftButton);
        return range.result();
    };
    click(ControlId::kEdit);
    m_shell->onDialog = nullptr;
    QVERIFY(asked);
}

bool WindowSession::convert(const QString& outputFolder, int boundMs)
{
    QDir().mkpath(outputFolder);
    m_shell->folderChoices.append(outputFolder);
    click(ControlId::kBrowseOutput);
    // Counted before the press, so that a box from an earlier batch cannot end the wait. Needing a
    // new box as well as an idle flag also covers the moment before the batch has set the flag.
    const qsizetype completions = boxesCaptioned(QStringLiteral("Conversion Completed")).size();
    m_statusHistory.clear();
    click(ControlId::kConvert);
    return QTest::qWaitFor(
        [&] {
            return !m_dlg->run().batch().m_bConverting &&
                   boxesCaptioned(QStringLiteral("Conversion Completed")).size() > completions;
        },
        boundMs);
}

void WindowSession::pressConvert()
{
    // Neither waits nor clears the status history, unlike convert(), so a test can act while the
    // batch runs.
    click(ControlId::kConvert);
}

int WindowSession::rowCount() const
{
    return BatchRows::rowCount(BatchRows::fileList(*m_dlg));
}

QString WindowSession::cell(int row, int column) const
{
    // A row past the end gives an empty string, so a caller need not check the count first.
    return row < rowCount() ? BatchRows::cell(BatchRows::fileList(*m_dlg), row, column) : QString();
}

QList<ScriptedShell::Box> WindowSession::boxesCaptioned(const QString& caption) const
{
    QList<ScriptedShell::Box> found;
    for (const ScriptedShell::Box& box : m_shell->boxes) {
        if (box.caption == caption)
            found.append(box);
    }
    return found;
}
