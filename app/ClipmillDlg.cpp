#include "app/ClipmillDlg.h"

#include "app/Shell.h"
#include "resources/DialogBuilder.h"
#include "run/EngineLink.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>

CClipmillDlg::CClipmillDlg(Shell& shell, QWidget* parent) : QDialog(parent), m_shell(shell)
{
    createControls(this, mainWindowTemplate());
    DoDataExchange();
    CreateEngineLink();
    WireMessageMap();
}

CClipmillDlg::~CClipmillDlg() = default;

QWidget* CClipmillDlg::control(int id) const
{
    return ::control(this, id);
}

void CClipmillDlg::DoDataExchange()
{
    m_sliderQuality = qobject_cast<QSlider*>(control(1066));
    m_radioCustom = qobject_cast<QRadioButton*>(control(1069));
    m_radioOriginal = qobject_cast<QRadioButton*>(control(1068));
    m_staticQualityLabel = qobject_cast<QLabel*>(control(1054));
    m_progress = qobject_cast<QProgressBar*>(control(1009));
    m_editOutputDir = qobject_cast<QLineEdit*>(control(1007));
    m_staticTime = qobject_cast<QLabel*>(control(1051));
    m_listFiles = qobject_cast<QTreeWidget*>(control(1004));
    m_listData = qobject_cast<QTreeWidget*>(control(1045));
    m_editWidth = qobject_cast<QLineEdit*>(control(1017));
    m_editHeight = qobject_cast<QLineEdit*>(control(1018));
    m_comboChannels = qobject_cast<QComboBox*>(control(1041));
    m_comboFrameSize = qobject_cast<QComboBox*>(control(1038));
    m_comboQuality = qobject_cast<QComboBox*>(control(1037));
    m_comboVideoFormat = qobject_cast<QComboBox*>(control(1006));
    m_comboOutputType = qobject_cast<QComboBox*>(control(1042));
}

// The message map, in its designed order. Only user actions are wired, as the platform
// notifies only those; programmatic changes never re-enter a handler.
void CClipmillDlg::WireMessageMap()
{
    auto clicked = [this](int id, void (CClipmillDlg::*handler)()) {
        connect(qobject_cast<QAbstractButton*>(control(id)), &QAbstractButton::clicked, this,
                handler);
    };
    auto selChange = [this](QComboBox* combo, void (CClipmillDlg::*handler)()) {
        connect(combo, &QComboBox::activated, this, handler);
    };
    selChange(m_comboOutputType, &CClipmillDlg::OnOutputTypeChange);
    selChange(m_comboVideoFormat, &CClipmillDlg::OnVideoFormatChange);
    selChange(m_comboFrameSize, &CClipmillDlg::OnFrameSizeChange);
    clicked(1000, &CClipmillDlg::OnAdd);
    clicked(1001, &CClipmillDlg::OnRemove);
    clicked(1002, &CClipmillDlg::OnClear);
    clicked(1003, &CClipmillDlg::OnEdit);
    m_listFiles->viewport()->installEventFilter(this); // double-click: OnDblclkFileList
    clicked(1008, &CClipmillDlg::OnBrowseOutput);
    clicked(1010, &CClipmillDlg::OnConvert);
    clicked(1069, &CClipmillDlg::OnCustomSize);
    clicked(1068, &CClipmillDlg::OnOriginalSize);
    connect(m_sliderQuality, &QSlider::actionTriggered, this, &CClipmillDlg::OnQualityScroll);
    control(1072)->installEventFilter(this); // click on the logo: OnLogoClick
    connect(m_engineLink, &EngineLink::message, this, &CClipmillDlg::OnEngineMessage);
}

bool CClipmillDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_listFiles->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        OnDblclkFileList();
        return true;
    }
    if (watched == control(1072) && event->type() == QEvent::MouseButtonRelease) {
        OnLogoClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool CClipmillDlg::OnInitDialog()
{
    return true;
}

void CClipmillDlg::OnOK() {}
void CClipmillDlg::OnCancel() {}
void CClipmillDlg::OnClose() {}
void CClipmillDlg::OnLogoClick() {}
void CClipmillDlg::OnSize() {}
bool CClipmillDlg::SaveStateOnClose()
{
    return true;
}
void CClipmillDlg::PrepareWorkCopy() {}

void CClipmillDlg::keyPressEvent(QKeyEvent* event)
{
    QDialog::keyPressEvent(event);
}

void CClipmillDlg::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
}

void CClipmillDlg::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
}

void CClipmillDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    OnSize();
}
