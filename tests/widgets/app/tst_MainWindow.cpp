// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ClipmillDlg.h"
#include "resources/ControlIds.h"
#include "resources/DialogBuilder.h"
#include "tests/support/BatchRows.h"
#include "tests/support/ScriptedShell.h"
#include "tests/support/TestSandbox.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace
{

// Where a control of the window stands at start-up, in pixels: its template place in dialog
// units at 1.5 x 1.625 pixels per unit, a drop-down list as high as its closed box (21).
struct Place {
    int id;
    // Part of the data row's name, next to the ID: the first entry gives the row "1000 Add".
    const char* what;
    // Position and size inside the window's client area, as x, y, width, height. The bottom row is
    // inclusive, so the group box at 257 with a height of 138 ends at 394.
    QRect rect;
    // Whether the control is shown rather than hidden. It says nothing about lying inside the
    // window: the quality list at row 566 counts as visible although the client area is 401 high
    // at start-up.
    bool visible;
};

// clang-format off
const Place kTemplatePlaces[] = {
    {1000, "Add",                 {12, 223, 80, 26},    true},
    {1001, "Remove",              {98, 223, 79, 26},    true},
    {1002, "Clear",               {183, 223, 80, 26},   true},
    {1003, "Edit",                {269, 223, 85, 26},   true},
    {1004, "file list",           {11, 10, 588, 196},   true},
    {1059, "Output Folder label", {27, 280, 96, 16},    true},
    {1007, "output folder",       {126, 276, 359, 21},  true},
    {1008, "browse",              {494, 275, 31, 22},   true},
    {1009, "progress bar",        {71, 475, 102, 13},   false},
    {1010, "Convert",             {501, 223, 98, 26},   true},
    {1023, "vendor address",      {449, 478, 156, 16},  false},
    {1053, "group box",           {11, 257, 592, 138},  true},
    {1054, "Video Quality label", {5, 566, 82, 16},     false},
    {1037, "quality list",        {96, 566, 90, 21},    true},
    {1056, "Frame Size label",    {230, 566, 60, 16},   false},
    {1038, "frame size list",     {122, 351, 135, 21},  true},
    {1057, "Width label",         {17, 504, 40, 14},    false},
    {1058, "Height label",        {149, 505, 43, 15},   false},
    {1017, "width",               {285, 353, 56, 19},   true},
    {1018, "height",              {366, 353, 62, 19},   true},
    {1055, "Audio Channel label", {404, 507, 81, 18},   false},
    {1041, "channel list",        {489, 510, 119, 21},  false},
    {1042, "output type list",    {119, 533, 120, 21},  true},
    {1052, "output type label",   {2, 530, 94, 16},     false},
    {1044, "Video Format label",  {30, 319, 71, 14},    true},
    {1006, "video format list",   {122, 315, 135, 21},  true},
    {1045, "data list",           {0, 470, 9, 9},       false},
    {1051, "time",                {12, 470, 233, 18},   false},
    {1066, "quality slider",      {404, 310, 135, 28},  true},
    {1071, "Highest",             {542, 315, 43, 20},   true},
    {1070, "Lowest",              {360, 315, 38, 21},   true},
    {1068, "Original",            {21, 452, 62, 16},    true},
    {1069, "Custom",              {83, 449, 63, 16},    true},
    {1072, "logo",                {464, 348, 132, 37},  true},
};
// clang-format on

} // namespace

// The main window: its controls, start-up from the settings, and the ways of closing.
class TestMainWindow : public QObject
{
    Q_OBJECT

public:
    explicit TestMainWindow(TestSandbox& sandbox)
        : m_sandbox(sandbox), m_shell(sandbox.programFolder())
    {
    }

private:
    // Held by reference, so the sandbox has to outlive this object. Its folder names are joined to
    // file names without a slash, so they have to end in one.
    TestSandbox& m_sandbox;
    // One shell serves every window of the run and collects what they show and open. init()
    // empties it, otherwise one test would see the boxes and addresses of the test before it.
    ScriptedShell m_shell;
    // Bytes of the encoder program, read once in initTestCase() and compared with the work copy.
    QByteArray m_encoder;

    // The settings file. It exists at the start of a test just when that test writes it, because
    // init() removes it.
    QString ini() const { return m_sandbox.programFolder() + QStringLiteral("option.ini"); }
    QString workCopy() const { return m_sandbox.documentsFolder() + QStringLiteral("mp22.dll"); }
    QString defaultOutput() const
    {
        // Has no separator at its end, and the comparisons with the saved Directory line depend on
        // that spelling.
        return m_sandbox.programFolder() + QStringLiteral("OutputMP4");
    }

    // Has to be called before openWindow(), because the settings are read at start-up. A failed
    // QVERIFY in here marks the test as failed but returns from this helper alone, so the calling
    // test goes on. The file is flushed and closed when the function ends, before a window can
    // read it.
    void setIni(const QByteArray& content)
    {
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    // A missing file and an empty one both give an empty array, so tests that need the difference
    // ask QFile::exists().
    QByteArray iniContent() const
    {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The window as the program shows it: constructed, initialised, shown.
    std::unique_ptr<CClipmillDlg> openWindow()
    {
        // Start-up is a step of its own: the constructor gets the shell, and OnInitDialog() has to
        // run before the window is shown. Tests that need settings or a changed program folder
        // prepare them before this point.
        auto dlg = std::make_unique<CClipmillDlg>(m_shell);
        dlg->OnInitDialog();
        dlg->show();
        // QVERIFY can't be used in a function that returns a value, so a window that is not
        // exposed in time is reported as null. Each caller checks the pointer before using it.
        if (!QTest::qWaitForWindowExposed(dlg.get()))
            return nullptr;
        return dlg;
    }

    // A key pressed while the widget has the focus.
    static void pressKey(QWidget* widget, Qt::Key key,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key event goes to the given widget directly. The focus is set first so that the
        // window is also in the state a user would have brought about; on a disabled widget
        // setFocus() has no effect.
        widget->setFocus();
        QTest::keyClick(widget, key, modifiers);
    }

    // One listed file, as a finished probe leaves it.
    static void listFile(CClipmillDlg& dlg) { BatchRows::listSource(dlg, "/v/a.flv", 10, 0, 10); }

    // Convert pressed with this output folder and a width no batch starts with: the window
    // keeps the folder all the same, as a start does.
    static void convertWithFolder(CClipmillDlg& dlg, const QString& folder)
    {
        // A listed file comes first, then both edits are filled, and the click comes last because
        // it reads them. The width of 1 keeps a batch from starting, so the window can still be
        // closed right afterwards.
        listFile(dlg);
        dlg.control<QLineEdit>(ControlId::kOutputFolder)->setText(folder);
        dlg.control<QLineEdit>(ControlId::kWidth)->setText(QStringLiteral("1"));
        QTest::mouseClick(dlg.control(ControlId::kConvert), Qt::LeftButton);
    }

    // A batch under way, its engine started but silent.
    void startSilentBatch(CClipmillDlg& dlg)
    {
        // Reports a successful start, leaves the second argument unwritten and sends nothing
        // afterwards, so the batch stays in its converting state until it is stopped. The lambda
        // captures nothing and may outlive this call; init() takes it out again.
        m_shell.onStart = [](const QString&, qint64*) { return true; };
        listFile(dlg);
        QTest::mouseClick(dlg.control(ControlId::kConvert), Qt::LeftButton);
    }

    // Gives null when the control is of another class than T.
    template <typename T> static T* child(CClipmillDlg& dlg, int id)
    {
        return qobject_cast<T*>(dlg.control(id));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The folder comes from the environment at run time, while the encoder's path is compiled
        // in as a literal. QFile::copy() does not overwrite, so this also fails if the program
        // folder already has such a file.
        const QString built = qEnvironmentVariable("REEL_BIN_DIR") + QStringLiteral("/mp22.dll");
        QVERIFY(QFile::copy(built, m_sandbox.programFolder() + QStringLiteral("mp22.dll")));
        // The stored image is not what the work copy is compared with: the expected bytes are
        // those of the encoder itself.
        m_encoder = readFile(QStringLiteral(REEL_FFMPEG_PATH));
    }

    // Runs before each test function and again before each of its data rows, so no row sees the
    // files or shell records of another. The stored image stays, as initTestCase() puts it there
    // just once. QFile::remove() does not delete a folder, which matters to
    // unwritableSettingsStillClose().
    void init()
    {
        QFile::remove(ini());
        QDir(defaultOutput()).removeRecursively();
        QFile::remove(workCopy());
        m_shell.boxes.clear();
        m_shell.openedUrls.clear();
        m_shell.onStart = nullptr;
    }

    void controlsAtTemplatePlaces_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("visible");
        for (const Place& p : kTemplatePlaces)
            QTest::addRow("%d %s", p.id, p.what) << p.id << p.rect << p.visible;
    }

    // Goes from the table to the window: each entry must exist at its place.
    // everyControlHasItsPlace() checks the other direction, so together they find both missing and
    // extra controls.
    void controlsAtTemplatePlaces()
    {
        QFETCH(int, id);
        QFETCH(QRect, place);
        QFETCH(bool, visible);
        auto dlg = openWindow();
        QVERIFY(dlg);
        QWidget* w = dlg->control(id);
        QVERIFY(w);
        QCOMPARE(w->geometry(), place);
        // isVisibleTo() asks whether the control would show along with the window, regardless of
        // its position. Plain geometry below the window's edge therefore does not count as hidden.
        QCOMPARE(w->isVisibleTo(dlg.get()), visible);
    }

    // Screen readers meet the controls in the template's order, from its first control on,
    // although the earlier control lies on top for clicks (everyShownControlTakesClicks...).
    void accessibilityFollowsTheTemplate()
    {
        auto dlg = openWindow();
        QVERIFY(dlg);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(dlg.get());
        QVERIFY(window);
        const DialogTemplate& layout = mainWindowTemplate();
        // The window may have more accessible children than the template has controls. The
        // template's own have to come first, at the same indexes.
        QVERIFY(window->childCount() >= int(layout.controls.size()));
        QAccessibleInterface* first = window->child(0);
        QVERIFY(first);
        QCOMPARE(first->object(), dlg->control(layout.controls.front().id));
        for (int i = 0; i < int(layout.controls.size()); ++i) {
            QAccessibleInterface* child = window->child(i);
            QVERIFY(child);
            // Template controls without an ID are compared as kNoControlId, so the loop proves
            // that such a control stands at this index but not which one.
            QCOMPARE(controlId(qobject_cast<QWidget*>(child->object())),
                     layout.controls[size_t(i)].id);
            // The way back has to agree with the way there, because a screen reader uses both to
            // move between neighbours.
            QCOMPARE(window->indexOfChild(child), i);
        }
    }

    // The table above names every numbered control of the window.
    void everyControlHasItsPlace()
    {
        auto dlg = openWindow();
        QVERIFY(dlg);
        // The search is recursive and also returns inner widgets such as viewports and headers.
        // Those without a number are skipped.
        for (const QWidget* w : dlg->findChildren<QWidget*>()) {
            const int id = controlId(w);
            if (id == kNoControlId)
                continue;
            bool placed = false;
            for (const Place& p : kTemplatePlaces)
                placed = placed || p.id == id;
            QVERIFY2(placed, qPrintable(QString::number(id)));
        }
    }

    void templateListItems()
    {
        auto dlg = openWindow();
        QVERIFY(dlg);
        auto items = [](QComboBox* combo) {
            QStringList texts;
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
            return texts;
        };
        // The order matters as much as the texts, since the selection is handled by index: entry 4
        // of the output types is the MP4 one, which startUpWithoutSettings() expects to be
        // selected.
        QCOMPARE(items(dlg->control<QComboBox>(ControlId::kChannels)),
                 QStringList({"Mono", "Stereo"}));
        QCOMPARE(items(dlg->control<QComboBox>(ControlId::kOutputType)),
                 QStringList({"AVI", "MPEG (MPEG1 or MPEG2)", "WMV", "MP3 (Audio Only)",
                              "MP4 (iPod, iPhone, PSP, MP4 Player...)", "3GP (Mobile Phones)"}));
    }

    void startUpWithoutSettings()
    {
        auto dlg = openWindow();
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Reelpress 3.0"));
        QCOMPARE(dlg->run().programFolder(), m_sandbox.programFolder());
        QCOMPARE(dlg->run().workFolder(), m_sandbox.documentsFolder());
        QCOMPARE(dlg->run().workCopy(), workCopy());
        QCOMPARE(dlg->run().storedImage(), m_sandbox.programFolder() + QStringLiteral("mp22.dll"));
        QCOMPARE(dlg->run().outputFolder(), defaultOutput());
        // init() removed this folder, so finding it here shows that start-up creates it.
        QVERIFY(QFileInfo(defaultOutput()).isDir());
        QCOMPARE(dlg->control<QLineEdit>(ControlId::kOutputFolder)->text(), defaultOutput());
        QVERIFY(!dlg->run().batch().m_bConverting);
        QCOMPARE(dlg->run().batch().m_nProbeCount, 0);
        QVERIFY(!QFile::exists(ini())); // nothing is written at start-up

        // The outer size includes the frame. The client area is 10 pixels narrower and 34 lower,
        // 615 x 401, as visibleAreaAtDefaultSize() checks.
        QCOMPARE(dlg->outerSize(), QSize(625, 435));
        QCOMPARE(dlg->control<QComboBox>(ControlId::kOutputType)->currentIndex(), 4);
        QVERIFY(dlg->control<QRadioButton>(ControlId::kOriginalSize)->isChecked());
        QVERIFY(dlg->control<QLabel>(ControlId::kTime)->text().isEmpty());

        const QStringList headers{"FLV Video", "Duration", "Start", "End", "Status"};
        const QList<int> widths{251, 80, 80, 80, 80};
        QCOMPARE(dlg->control<QTreeView>(ControlId::kFileList)->model()->columnCount(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(dlg->control<QTreeView>(ControlId::kFileList)
                         ->model()
                         ->headerData(i, Qt::Horizontal)
                         .toString(),
                     headers[i]);
            QCOMPARE(dlg->control<QTreeView>(ControlId::kFileList)->columnWidth(i), widths[i]);
        }
        // The alignment may also carry a vertical flag, so the left bit is tested instead of the
        // whole value.
        QVERIFY(dlg->control<QTreeView>(ControlId::kFileList)->header()->defaultAlignment() &
                Qt::AlignLeft);
        QCOMPARE(dlg->control<QTreeView>(ControlId::kFileList)->selectionBehavior(),
                 QAbstractItemView::SelectRows);
        const QStringList dataHeaders{"full path", "duration", "start", "end"};
        // The second table holds the plain values of the files. It is hidden, yet its columns and
        // widths are fixed too.
        QCOMPARE(dlg->control<QTreeView>(ControlId::kDataTable)->model()->columnCount(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(dlg->control<QTreeView>(ControlId::kDataTable)
                         ->model()
                         ->headerData(i, Qt::Horizontal)
                         .toString(),
                     dataHeaders[i]);
            QCOMPARE(dlg->control<QTreeView>(ControlId::kDataTable)->columnWidth(i), 10);
        }

        // The slider and the quality list stand for the same choice: a slider position is a list
        // index. With 10 entries the range has to be 0 to 9; a longer range would point past the
        // end of the list. Both start at 6.
        const int entries = dlg->control<QComboBox>(ControlId::kQuality)->count();
        QCOMPARE(dlg->control<QSlider>(ControlId::kQualitySlider)->minimum(), 0);
        QCOMPARE(entries, 10);
        QCOMPARE(dlg->control<QSlider>(ControlId::kQualitySlider)->maximum(), 9);
        QCOMPARE(dlg->control<QSlider>(ControlId::kQualitySlider)->value(), 6);
        QCOMPARE(dlg->control<QComboBox>(ControlId::kQuality)->currentIndex(), 6);
    }

    void workCopyIsTheEncoder()
    {
        auto dlg = openWindow();
        QVERIFY(dlg);
        QCOMPARE(readFile(workCopy()), m_encoder);
        // The work copy is run as a program, so the right content is not enough: its owner needs
        // permission to execute it.
        QVERIFY(QFile::permissions(workCopy()).testFlag(QFile::ExeOwner));
    }

    // A stored folder that is gone, as in a moved copy of the program, gives this program
    // folder's own default.
    void outputFolderFromSettings_data()
    {
        QTest::addColumn<QByteArray>("directory");
        QTest::addColumn<QString>("expected"); // empty: the default folder
        const QString root = m_sandbox.root();
        // Both the folder and the empty file below are made once, before the rows run. init() does
        // not touch them, so they are there for each row.
        QDir().mkpath(root + "/my videos");
        QFile file(root + "/a file");
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The stored text is kept as written: a separator at the end stays, and in the next row
        // none is added. Just the blanks around the value go, while the one inside "my videos"
        // remains.
        QTest::newRow("as stored, with its separator")
            << (root + "/my videos/").toUtf8() << root + "/my videos/";
        QTest::newRow("blanks around are stripped")
            << ("  " + root + "/my videos \t").toUtf8() << root + "/my videos";
        QTest::newRow("a folder that is gone") << QByteArray("/no/such/folder/") << "";
        // The path exists, so a plain test for existence would accept it. It has to be a folder to
        // be used.
        QTest::newRow("a file is no folder") << (root + "/a file").toUtf8() << "";
        QTest::newRow("only blanks is empty") << QByteArray("   ") << "";
        QTest::newRow("empty") << QByteArray("") << "";
    }

    void outputFolderFromSettings()
    {
        QFETCH(QByteArray, directory);
        QFETCH(QString, expected);
        setIni("[Options]\nDirectory=" + directory + "\n");
        auto dlg = openWindow();
        QVERIFY(dlg);
        const QString folder = expected.isEmpty() ? defaultOutput() : expected;
        QCOMPARE(dlg->run().outputFolder(), folder);
        QCOMPARE(dlg->control<QLineEdit>(ControlId::kOutputFolder)->text(), folder);
        // The default folder is created just when it is needed. With a usable stored folder it
        // must not appear, and init() has removed any earlier one.
        QCOMPARE(QFileInfo(defaultOutput()).isDir(), expected.isEmpty());
        // A stored folder that is gone is replaced by the default, not created again.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/no/such/folder")));
    }

    void garbageSettingsGiveDefaults()
    {
        // Covers a section header without its closing bracket, words where numbers belong, an
        // empty value and stray brackets. The second, well-formed [Status] makes sure that the bad
        // Height and w1 are really read as settings, and both still have to give the defaults.
        setIni(QByteArray("\x01\x02 not ini at all\n[Status\nWidth=wide\nw0=\n]]]\n[Status]\n"
                          "Height=tall\nw1=abc\n"));
        auto dlg = openWindow();
        QVERIFY(dlg);
        QCOMPARE(dlg->outerSize(), QSize(625, 435));
        QCOMPARE(dlg->control<QTreeView>(ControlId::kFileList)->columnWidth(0), 251);
        QCOMPARE(dlg->control<QTreeView>(ControlId::kFileList)->columnWidth(1), 80);
    }

    // At the default size the client area ends below the group box; the strip from
    // row 276 down lies outside it.
    void visibleAreaAtDefaultSize()
    {
        auto dlg = openWindow();
        QVERIFY(dlg);
        QCOMPARE(dlg->size(), QSize(615, 401)); // the template is 615 x 595
        QVERIFY(dlg->control(ControlId::kOptionsGroup)->geometry().bottom() < dlg->height());
        for (const ControlTemplate& c : mainWindowTemplate().controls) {
            if (c.id == kNoControlId)
                continue;
            const QRect place = dlg->control(c.id)->geometry();
            // The template counts in dialog units: row 276 is 276 x 1.625 = 448.5 pixels, just
            // where the highest control of the strip stands (449). The client area ends at 401 and
            // the group box at 394, so no control is cut in half by the edge.
            if (c.y >= 276)
                QVERIFY2(place.top() >= dlg->height(), qPrintable(QString::number(c.id)));
            else
                QVERIFY2(place.bottom() < dlg->height(), qPrintable(QString::number(c.id)));
        }
    }

    // A larger stored Height shows the whole template, and the growth beyond it moves
    // the bottom-anchored controls down.
    void largeHeightShowsTheLowerStrip()
    {
        setIni("[Status]\nWidth=625\nHeight=700\n");
        auto dlg = openWindow();
        QVERIFY(dlg);
        // The frame takes 10 x 34 pixels, so 700 leaves 666 rows. The template needs 595, and the
        // remaining 71 are what the geometries below are shifted or stretched by.
        QCOMPARE(dlg->outerSize(), QSize(625, 700));
        // A client area of 615 x 666: 71 pixels below the template's 595.
        QCOMPARE(dlg->size(), QSize(615, 666));
        for (const ControlTemplate& c : mainWindowTemplate().controls) {
            if (c.id != kNoControlId)
                QVERIFY(dlg->control(c.id)->geometry().bottom() < dlg->height());
        }
        // Anchored to the bottom: 257 + 71 = 328, with its height unchanged.
        QCOMPARE(dlg->control(ControlId::kOptionsGroup)->geometry(), QRect(11, 328, 592, 138));
        // Grows instead of moving: 196 + 71 = 267. It now reaches down to row 276 and lies behind
        // the buttons that start at row 223.
        QCOMPARE(dlg->control(ControlId::kFileList)->geometry(), QRect(11, 10, 588, 267));
        // Anchored to the top, as is the quality slider below, so both keep their template places.
        // Convert stands in the same row as Add at the default size but moves down, 223 + 71 =
        // 294.
        QCOMPARE(dlg->control(ControlId::kAdd)->geometry(), QRect(12, 223, 80, 26));
        QCOMPARE(dlg->control(ControlId::kConvert)->geometry(), QRect(501, 294, 98, 26));
        QCOMPARE(dlg->control(ControlId::kQualitySlider)->geometry(), QRect(404, 310, 135, 28));
    }

    // Every control the window shows takes a click at its centre: nothing lies over it (a
    // group box is only a frame, and lets clicks through). At 700 the file list grows over
    // the row of Add, Remove, Clear and Edit, which stay on top of it. Plain text without an
    // ID takes no clicks; the output folder row moving down may lie over it.
    void everyShownControlTakesClicksAtItsCentre_data()
    {
        QTest::addColumn<int>("height");
        // The heights stand for three cases: the lower strip cut off, the template just fitting
        // (630 - 34 = 596 rows for 595), and room to spare, where controls move over each other.
        QTest::newRow("435") << 435;
        QTest::newRow("630") << 630;
        QTest::newRow("700") << 700;
    }

    void everyShownControlTakesClicksAtItsCentre()
    {
        QFETCH(int, height);
        setIni("[Status]\nHeight=" + QByteArray::number(height) + "\n");
        auto dlg = openWindow();
        QVERIFY(dlg);
        QCOMPARE(dlg->outerSize().height(), height);
        QStringList covered;
        QList<int> checked;
        // Direct children are the controls themselves. Their inner parts are accounted for in the
        // hit test below.
        const auto controls = dlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* w : controls) {
            const QPoint centre = w->geometry().center();
            // Controls whose centre is outside the client area can't be clicked at this height, so
            // they are left out rather than reported as covered.
            if (controlId(w) == kNoControlId || !w->isVisibleTo(dlg.get()) ||
                !dlg->rect().contains(centre))
                continue;
            if (qobject_cast<QGroupBox*>(w))
                continue;
            // The centre is looked up in two ways: among the window's own children, and from the
            // screen position as a real pointer would. QTest::mouseClick() hands its event
            // straight to a widget, so tests that use it would not notice a covered control.
            QWidget* hit = dlg->childAt(centre);
            QWidget* pointed = QApplication::widgetAt(dlg->mapToGlobal(centre));
            checked << controlId(w);
            for (QWidget* under : {hit, pointed}) {
                // A hit on an inner part, such as the viewport of the file list, counts as a hit
                // on the control. A null result is neither and is listed as "nothing".
                if (under != w && !w->isAncestorOf(under)) {
                    covered << QStringLiteral("%1 \"%2\" under %3")
                                   .arg(controlId(w))
                                   .arg(w->property("text").toString(),
                                        under ? under->metaObject()->className()
                                              : QStringLiteral("nothing"));
                }
            }
        }
        // Guards against an empty pass: a control that was skipped can't turn up in the list of
        // covered ones. The last four have their centres in the lower strip and are reached from
        // 630 on.
        QList<int> expected{1000, 1003, 1004, 1007, 1008, 1010, 1006, 1066, 1072};
        if (height >= 630)
            expected << 1042 << 1037 << 1068 << 1069;
        for (int id : expected)
            QVERIFY2(checked.contains(id), qPrintable(QString::number(id)));
        QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QStringLiteral("; "))));
    }

    // The stored size is only a number someone wrote: the window is never larger than the
    // screen's free area.
    void sizeBeyondTheScreenGetsTheScreen()
    {
        // The largest 32-bit signed value: adding anything to it would overflow, so the size has
        // to be limited before it is used in sums.
        setIni("[Status]\nWidth=2147483647\nHeight=2147483647\n");
        auto dlg = openWindow();
        QVERIFY(dlg);
        const QSize available = dlg->screen()->availableGeometry().size();
        QCOMPARE(dlg->outerSize(), available);
        // Width and height are limited separately: a width that fits is kept while the height is
        // cut down.
        setIni("[Status]\nWidth=700\nHeight=2147483647\n");
        // The second window is made while the first still exists; the assignment then destroys the
        // first. The new settings are in place before that.
        dlg = openWindow();
        QVERIFY(dlg);
        QCOMPARE(dlg->outerSize(), QSize(700, available.height()));
    }

    void sizeBelowTheMinimumGetsTheMinimum()
    {
        // One value is too small and the other negative; both are raised to the default size,
        // which is also the minimum.
        setIni("[Status]\nWidth=100\nHeight=-20\n");
        auto dlg = openWindow();
        QVERIFY(dlg);
        QCOMPARE(dlg->outerSize(), QSize(625, 435));
        QCOMPARE(dlg->minimumSize(), dlg->maximumSize()); // the user cannot resize it
    }

    void closing_data()
    {
        // The number selects the case in the switch of closing() and also of
        // refusedWhileConverting(), which shares these rows. A new way needs a case in both.
        QTest::addColumn<int>("way");
        QTest::newRow("Escape in the file list") << 0;
        QTest::newRow("Enter in the file list") << 1;
        QTest::newRow("Enter in the output folder edit") << 2;
        QTest::newRow("Enter on a drop-down list") << 3;
        QTest::newRow("close button") << 4;
    }

    // Every way of closing saves the same file and removes the work copy.
    void closing()
    {
        QFETCH(int, way);
        auto dlg = openWindow();
        QVERIFY(dlg);
        // Without this check the later one for the removed copy would also pass if there had never
        // been one.
        QVERIFY(QFile::exists(workCopy()));
        switch (way) {
        case 0:
            pressKey(dlg->control<QTreeView>(ControlId::kFileList), Qt::Key_Escape);
            break;
        case 1:
            pressKey(dlg->control<QTreeView>(ControlId::kFileList), Qt::Key_Return);
            break;
        case 2:
            // Key_Enter with the keypad modifier is the Enter of the number pad, a different key
            // code from the Key_Return used elsewhere. Both have to close the window.
            pressKey(dlg->control<QLineEdit>(ControlId::kOutputFolder), Qt::Key_Enter,
                     Qt::KeypadModifier);
            break;
        case 3:
            pressKey(dlg->control<QComboBox>(ControlId::kVideoFormat), Qt::Key_Return);
            break;
        case 4:
            QVERIFY(dlg->close());
            break;
        }
        QVERIFY(!dlg->isVisible());
        // Enter accepts, while Escape and the close button reject. The result differs, but the
        // settings are saved in both cases, as the comparison below shows.
        QCOMPARE(dlg->result(), way == 1 || way == 2 || way == 3 ? int(QDialog::Accepted)
                                                                 : int(QDialog::Rejected));
        QVERIFY(!QFile::exists(workCopy()));
        QVERIFY(m_shell.boxes.isEmpty());
        // The whole file is compared, so order and line ends count as well. The default folder is
        // written out like a chosen one.
        QCOMPARE(iniContent(), "[Status]\nWidth=625\nHeight=435\nw0=251\nw1=80\nw2=80\nw3=80\n"
                               "w4=80\n[Options]\nDirectory=" +
                                   defaultOutput().toUtf8() + "\n");
    }

    void enterOnPushButtonClicksIt()
    {
        auto dlg = openWindow();
        QVERIFY(dlg);
        auto* button = child<QPushButton>(*dlg, ControlId::kEdit);
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        button->setFocus();
        QCOMPARE(dlg->focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Return);
        // A focused button uses up the key itself. The window stays open and no settings are
        // written, unlike Enter in the lists and edits of closing().
        QCOMPARE(clicks.count(), 1);
        QVERIFY(dlg->isVisible());
        QVERIFY(!QFile::exists(ini()));
    }

    // The same ways of closing, so each one that works when idle is also tried during a batch.
    void refusedWhileConverting_data() { closing_data(); }

    void refusedWhileConverting()
    {
        QFETCH(int, way);
        auto dlg = openWindow();
        QVERIFY(dlg);
        startSilentBatch(*dlg);
        QVERIFY(dlg->run().batch().m_bConverting);
        QVERIFY(m_shell.boxes.isEmpty());
        // The output folder and the lists are locked during a batch: Enter there reaches
        // nothing at all.
        bool locked = false;
        switch (way) {
        case 0:
            pressKey(dlg->control<QTreeView>(ControlId::kFileList), Qt::Key_Escape);
            break;
        case 1:
            pressKey(dlg->control<QTreeView>(ControlId::kFileList), Qt::Key_Return);
            break;
        case 2:
            // Read from the control instead of assumed from the row, and before the key is
            // pressed. It decides the expected number of boxes: none for a locked control,
            // otherwise exactly one.
            locked = !dlg->control<QLineEdit>(ControlId::kOutputFolder)->isEnabled();
            pressKey(dlg->control<QLineEdit>(ControlId::kOutputFolder), Qt::Key_Enter,
                     Qt::KeypadModifier);
            break;
        case 3:
            locked = !dlg->control<QComboBox>(ControlId::kVideoFormat)->isEnabled();
            pressKey(dlg->control<QComboBox>(ControlId::kVideoFormat), Qt::Key_Return);
            break;
        case 4:
            QVERIFY(!dlg->close());
            break;
        }
        QVERIFY(dlg->isVisible());
        QCOMPARE(m_shell.boxes.size(), locked ? 0 : 1);
        // With a locked control the list is empty and the loop checks nothing. as_const keeps the
        // loop from detaching the shared list.
        for (const ScriptedShell::Box& box : std::as_const(m_shell.boxes)) {
            QCOMPARE(box.text, QStringLiteral("Please stop converting before close!"));
            QCOMPARE(box.caption, QStringLiteral("Warning"));
            QCOMPARE(box.icon, QMessageBox::Information);
            QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
        // A refused close must leave no trace: no settings saved, and the work copy still
        // complete, since the running batch depends on it.
        QVERIFY(!QFile::exists(ini()));
        QCOMPARE(readFile(workCopy()), m_encoder);

        // Once the batch is over (stopped: its engine never answers, so after the bound),
        // closing works again.
        QTest::mouseClick(dlg->control(ControlId::kConvert), Qt::LeftButton);
        // The stop takes effect later, so the event loop has to run meanwhile. The 10 seconds are
        // the limit for the test; the wait ends as soon as the batch is over.
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->run().batch().m_bConverting, 10000);
        pressKey(dlg->control<QTreeView>(ControlId::kFileList), Qt::Key_Escape);
        QVERIFY(!dlg->isVisible());
        QVERIFY(QFile::exists(ini()));
    }

    void minimisedKeepsTheStoredSize()
    {
        const QByteArray status("[Status]\nWidth=700\nHeight=650\nw0=1\nw1=2\nw2=3\nw3=4\nw4=5\n");
        // The comment line and the old folder show how saving works: it edits the existing file
        // instead of writing a new one.
        setIni(status + "; keep me\n[Options]\nDirectory=/old\n");
        auto dlg = openWindow();
        QVERIFY(dlg);
        dlg->showMinimized();
        QVERIFY(dlg->isMinimized());
        convertWithFolder(*dlg, QStringLiteral("/new/"));
        pressKey(dlg->control<QTreeView>(ControlId::kFileList), Qt::Key_Escape);
        // A minimised window has no useful size of its own, so the whole [Status] block has to
        // come back byte for byte. Just the Directory value changes.
        QCOMPARE(iniContent(), status + "; keep me\n[Options]\nDirectory=/new/\n");
        QVERIFY(!QFile::exists(workCopy()));
    }

    // What one run saves, the next one restores: size, column widths, output folder.
    void settingsComeBack()
    {
        // Some of the columns are left out on purpose. w4=0 is a valid width and must not be taken
        // for a missing value, which would give 80.
        setIni("[Status]\nWidth=640\nHeight=700\nw0=300\nw4=0\n");
        const QString output = m_sandbox.root() + "/videos/out/";
        QVERIFY(QDir().mkpath(output));
        {
            auto dlg = openWindow();
            QVERIFY(dlg);
            QCOMPARE(dlg->control<QTreeView>(ControlId::kFileList)->columnWidth(4), 0);
            dlg->control<QTreeView>(ControlId::kFileList)
                ->header()
                ->resizeSection(1, 120); // dragged by the user
            convertWithFolder(*dlg, output);
            QVERIFY(dlg->close());
        }
        // Keys already in the file keep their places, so w0 and w4 stay in front. The missing w1
        // to w3 are appended to their section, and [Options] is added at the end.
        QCOMPARE(iniContent(), "[Status]\nWidth=640\nHeight=700\nw0=300\nw4=0\n"
                               "w1=120\nw2=80\nw3=80\n[Options]\nDirectory=" +
                                   output.toUtf8() + "\n");
        auto dlg = openWindow();
        QVERIFY(dlg);
        QCOMPARE(dlg->outerSize(), QSize(640, 700));
        // In column order, whatever the order in the file: two stored widths, the dragged 120 and
        // two defaults of 80.
        const QList<int> widths{300, 120, 80, 80, 0};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(dlg->control<QTreeView>(ControlId::kFileList)->columnWidth(i), widths[i]);
        QCOMPARE(dlg->run().outputFolder(), output);
    }

    void unwritableSettingsStillClose()
    {
        QVERIFY(QDir().mkpath(ini())); // a folder where the file should be
        auto dlg = openWindow();
        QVERIFY(dlg);
        pressKey(dlg->control<QTreeView>(ControlId::kFileList), Qt::Key_Return);
        QVERIFY(!dlg->isVisible());
        // init() removes files and not folders, so this one has to go here or later tests could
        // not write their settings. rmdir() also fails on a folder that isn't empty, which shows
        // that nothing was put into it.
        QVERIFY(QDir().rmdir(ini()));
    }

    void missingStoredImage()
    {
        const QString stored = m_sandbox.programFolder() + QStringLiteral("mp22.dll");
        const QString aside = stored + QStringLiteral(".aside");
        QVERIFY(QFile::rename(stored, aside));
        QFile stale(workCopy());
        // A work copy left from an earlier run. With no image to replace it, start-up has to
        // remove it, or the old file would be taken for the encoder.
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
        stale.close();
        // Nothing in the window says so; the standard error names the place looked at.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("reelpress: no encoder image at %1; files "
                                                       "cannot be checked or converted")
                                            .arg(stored)));
        auto dlg = openWindow();
        // Moved back before the window is checked: a failed QVERIFY leaves the function at once,
        // and the tests after this one need the image.
        QVERIFY(QFile::rename(aside, stored));
        QVERIFY(dlg);
        QVERIFY(!QFile::exists(workCopy()));
        QVERIFY(m_shell.boxes.isEmpty());
    }

    void logoClick_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("opened"); // empty: nothing
        // A null array means that no settings file is written at all, unlike an empty one, which
        // would create an empty file.
        QTest::newRow("built-in address") << QByteArray() << "https://reelpress.example.org/";
        QTest::newRow("address from the settings")
            << QByteArray("[Options]\nHomepage=https://example.org/reel\n")
            << "https://example.org/reel";
        // An address of another kind is ignored and does not fall back to the built-in one, so the
        // list of opened addresses stays empty.
        QTest::newRow("no web address is not opened")
            << QByteArray("[Options]\nHomepage=file:///bin/sh\n") << "";
    }

    void logoClick()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, opened);
        if (!settings.isNull())
            setIni(settings);
        auto dlg = openWindow();
        QVERIFY(dlg);
        QTest::mouseClick(dlg->control(ControlId::kLogo), Qt::LeftButton);
        // The whole list is compared, so one click must open the address exactly once.
        QCOMPARE(m_shell.openedUrls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
        QVERIFY(dlg->isVisible());
    }
};

// The class has no default constructor, so the main function made here has to hand it a sandbox
// that lives longer than the test object. Widgets need a QApplication, not just a
// QCoreApplication. The moc file is included below because a class with Q_OBJECT is defined in
// this source file.
REEL_TEST_MAIN(TestMainWindow, QApplication)
#include "tst_MainWindow.moc"
