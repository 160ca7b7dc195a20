// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ClipmillDlg.h"

#include "app/FileDropTarget.h"
#include "app/MainWindowAnchors.h"
#include "app/OptionKeys.h"
#include "app/Shell.h"
#include "app/StatusCellDelegate.h"
#include "app/WindowFrame.h"
#include "app/WriteLocations.h"
#include "contract/ProfileFile.h"
#include "contract/WorkFolders.h"
#include "profiles/ProfileLists.h"
#include "resources/ControlIds.h"
#include "resources/DialogBuilder.h"
#include "run/BatchModel.h"
#include "run/BatchViews.h"
#include "sources/SourceColumns.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

#include <memory>

// The pictures live in a static library, so they are registered by name before use.
static void registerPictures()
{
    Q_INIT_RESOURCE(reelpress);
}

CClipmillDlg::CClipmillDlg(Shell& shell, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_shell(shell)
{
    registerPictures();
    m_hIcon = QIcon(QStringLiteral(":/icon128.png"));
    createControls(this, mainWindowTemplate());
    DoDataExchange();

    const QString programFolder = WorkFolders::programFolder(m_shell.programFilePath());
    const WriteLocations::Places places = WriteLocations::forProgramFolder(programFolder);
    WriteLocations::createFolders(places);
    m_optionFile = places.settingsFile;
    m_run = new WindowRun(m_shell, m_shell, programFolder, WorkFolders::workFolder(),
                          places.bitmapFolder, this);
    // Both lists show the run's batch: its listed rows, and every row in its data forms; the
    // columns and their headers are the batch's.
    m_listFiles->setModel(new ListedSources(&m_run->model(), m_listFiles));
    m_listFiles->setItemDelegateForColumn(kFileStatus, new StatusCellDelegate(m_listFiles));
    m_listData->setModel(new SourceDataTable(&m_run->model(), m_listData));
    wireMessageMap();
    connectRun();
    // Start-up goes on without a work copy; only the engine runs fail then. The line on the
    // standard error names where the image was looked for, as the window itself says nothing.
    if (!m_run->prepareWorkCopy())
        qWarning("reelpress: no encoder image at %s; files cannot be checked or converted",
                 qUtf8Printable(m_run->storedImage()));

    QString outputDir =
        ProfileFile::readText(optionFile(), OptionKeys::kOptions, OptionKeys::kDirectory, {})
            .trimmed();
    // A folder that is gone (a moved copy of the program names its old place) is no folder:
    // this copy's own default takes its place.
    if (outputDir.isEmpty() || !QFileInfo(outputDir).isDir()) {
        outputDir = places.defaultOutputFolder;
        QDir().mkdir(outputDir);
    }
    m_run->startWithOutputFolder(outputDir);
}

CClipmillDlg::~CClipmillDlg() = default;

QWidget* CClipmillDlg::control(int id) const
{
    return ::control(this, id);
}

QString CClipmillDlg::optionFile() const
{
    return m_optionFile;
}

void CClipmillDlg::DoDataExchange()
{
    m_sliderQuality = qobject_cast<QSlider*>(control(ControlId::kQualitySlider));
    m_radioCustom = qobject_cast<QRadioButton*>(control(ControlId::kCustomSize));
    m_radioOriginal = qobject_cast<QRadioButton*>(control(ControlId::kOriginalSize));
    m_staticQualityLabel = qobject_cast<QLabel*>(control(ControlId::kQualityLabel));
    m_progress = qobject_cast<QProgressBar*>(control(ControlId::kProgress));
    m_editOutputDir = qobject_cast<QLineEdit*>(control(ControlId::kOutputFolder));
    m_staticTime = qobject_cast<QLabel*>(control(ControlId::kTime));
    m_listFiles = qobject_cast<QTreeView*>(control(ControlId::kFileList));
    m_listData = qobject_cast<QTreeView*>(control(ControlId::kDataTable));
    m_editWidth = qobject_cast<QLineEdit*>(control(ControlId::kWidth));
    m_editHeight = qobject_cast<QLineEdit*>(control(ControlId::kHeight));
    m_comboChannels = qobject_cast<QComboBox*>(control(ControlId::kChannels));
    m_comboFrameSize = qobject_cast<QComboBox*>(control(ControlId::kFrameSize));
    m_comboQuality = qobject_cast<QComboBox*>(control(ControlId::kQuality));
    m_comboVideoFormat = qobject_cast<QComboBox*>(control(ControlId::kVideoFormat));
    m_comboOutputType = qobject_cast<QComboBox*>(control(ControlId::kOutputType));
}

// The message map, in its designed order. Only user actions reach a handler, as Win32
// notifies only those: the window's own changes to the radios and the slider block their
// signals. The radios and the slider answer their change of state, so a screen reader's
// action, the keyboard and the mouse all do the same. The mouse press, sizing and closing
// arrive as the window's own events (closing: ClipmillDlgClosing.cpp); Qt draws the
// minimised window's icon from the window icon.
void CClipmillDlg::wireMessageMap()
{
    auto clicked = [this](int id, void (CClipmillDlg::*handler)()) {
        connect(qobject_cast<QAbstractButton*>(control(id)), &QAbstractButton::clicked, this,
                handler);
    };
    // A radio acts when it becomes checked, and on a click while it is checked already, as
    // the designed click notification does.
    auto checked = [this](QRadioButton* radio, void (CClipmillDlg::*handler)()) {
        connect(radio, &QAbstractButton::toggled, this, [this, handler](bool on) {
            if (on)
                (this->*handler)();
        });
        auto checkedAtPress = std::make_shared<bool>(false);
        connect(radio, &QAbstractButton::pressed, this,
                [radio, checkedAtPress] { *checkedAtPress = radio->isChecked(); });
        connect(radio, &QAbstractButton::clicked, this, [this, handler, checkedAtPress] {
            if (*checkedAtPress)
                (this->*handler)();
        });
    };
    auto selChange = [this](QComboBox* combo, void (CClipmillDlg::*handler)()) {
        connect(combo, &QComboBox::activated, this, handler);
    };
    selChange(m_comboOutputType, &CClipmillDlg::OnOutputTypeChange);
    selChange(m_comboVideoFormat, &CClipmillDlg::OnVideoFormatChange);
    selChange(m_comboFrameSize, &CClipmillDlg::OnFrameSizeChange);
    clicked(ControlId::kAdd, &CClipmillDlg::OnAdd);
    clicked(ControlId::kRemove, &CClipmillDlg::OnRemove);
    clicked(ControlId::kClear, &CClipmillDlg::OnClear);
    clicked(ControlId::kEdit, &CClipmillDlg::OnEdit);
    m_listFiles->viewport()->installEventFilter(this); // double-click: OnDblclkFileList
    // Files dropped on the list, taken once the drop itself is over.
    auto* drop = new FileDropTarget(m_listFiles->viewport(),
                                    [this] { return control(ControlId::kAdd)->isEnabled(); });
    connect(drop, &FileDropTarget::filesDropped, this, &CClipmillDlg::OnDropFiles,
            Qt::QueuedConnection);
    clicked(ControlId::kBrowseOutput, &CClipmillDlg::OnBrowseOutput);
    clicked(ControlId::kConvert, &CClipmillDlg::OnConvert);
    checked(m_radioCustom, &CClipmillDlg::OnCustomSize);
    checked(m_radioOriginal, &CClipmillDlg::OnOriginalSize);
    // Every scroll notification, and every change of the slider's value however it came.
    connect(m_sliderQuality, &QSlider::actionTriggered, this, &CClipmillDlg::OnQualityScroll);
    connect(m_sliderQuality, &QSlider::valueChanged, this, &CClipmillDlg::OnQualityScroll);
    control(ControlId::kLogo)->installEventFilter(this); // click on the logo: OnLogoClick
}

bool CClipmillDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_listFiles->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        OnDblclkFileList();
        return true;
    }
    if (watched == control(ControlId::kLogo)) {
        // The press stays with the logo, so it does not start moving the window.
        if (event->type() == QEvent::MouseButtonPress)
            return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            OnLogoClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool CClipmillDlg::OnInitDialog()
{
    setWindowIcon(m_hIcon);
    m_editOutputDir->setText(m_run->outputFolder());

    m_comboOutputType->setCurrentIndex(kStartOutputType);
    FillOutputTypeOptions();

    insertColumns();
    m_staticTime->clear();

    m_layout.AttachParent(this);
    for (const AnchorRegistration& r : MainWindowAnchors::kRegistrations)
        m_layout.AddControl(r.controlId, r.flags);

    const QString ini = optionFile();
    setOuterSize({ProfileFile::readInt(ini, OptionKeys::kStatus, OptionKeys::kWidth,
                                       OptionKeys::kDefaultWidth),
                  ProfileFile::readInt(ini, OptionKeys::kStatus, OptionKeys::kHeight,
                                       OptionKeys::kDefaultHeight)});

    {
        const QSignalBlocker quiet(m_radioOriginal);
        m_radioOriginal->setChecked(true);
    }

    const int entries = m_comboQuality->count();
    {
        const QSignalBlocker quiet(m_sliderQuality);
        m_sliderQuality->setRange(0, entries - 1);
        m_sliderQuality->setValue(entries * 3 / 5);
    }
    m_comboQuality->setCurrentIndex(m_sliderQuality->value());
    return true;
}

void CClipmillDlg::insertColumns()
{
    const QString ini = optionFile();
    std::array<int, 5> widths{};
    for (size_t i = 0; i < widths.size(); ++i)
        widths[i] = ProfileFile::readInt(ini, OptionKeys::kStatus, OptionKeys::kColumnWidthKeys[i],
                                         OptionKeys::kDefaultColumnWidths[i]);

    m_listFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listFiles->setAllColumnsShowFocus(true);

    auto insert = [](QTreeView* list, auto widthOf) {
        QHeaderView* header = list->header();
        header->setMinimumSectionSize(0); // a column stored as 0 wide starts hidden
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (int i = 0; i < list->model()->columnCount(); ++i)
            header->resizeSection(i, widthOf(i));
    };
    insert(m_listFiles, [&widths](int i) { return widths[size_t(i)]; });
    insert(m_listData, [](int) { return 10; });
}

QSize CClipmillDlg::outerSize() const
{
    return WindowFrame::outerSize(size());
}

// The user cannot resize the window: its size comes from the settings alone, no larger than
// the screen's free area (a stored size is only a number someone wrote).
void CClipmillDlg::setOuterSize(const QSize& outer)
{
    const QScreen* where = screen();
    setFixedSize(WindowFrame::clientSize(where ? outer.boundedTo(where->availableGeometry().size())
                                               : outer));
}

void CClipmillDlg::OnLogoClick()
{
    const QUrl page(
        ProfileFile::readText(optionFile(), OptionKeys::kOptions, OptionKeys::kHomepage,
                              qobject_cast<QLabel*>(control(ControlId::kVendorAddress))->text()));
    // Only a web page: the settings file is shared, and other schemes can start programs.
    if (page.isValid() &&
        (page.scheme() == QLatin1String("https") || page.scheme() == QLatin1String("http")))
        m_shell.openUrl(page);
}

void CClipmillDlg::OnSize()
{
    m_layout.MoveControls();
}

void CClipmillDlg::OnLButtonDown()
{
    if (QWindow* window = windowHandle())
        window->startSystemMove();
}

void CClipmillDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown();
    QDialog::mousePressEvent(event);
}

void CClipmillDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    OnSize();
}
