// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/DialogBuilder.h"

#include "resources/FittingComboBox.h"
#include "resources/TemplateOrder.h"

#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTreeView>

namespace
{

const char kIdProperty[] = "controlId";

QFont dialogFont()
{
    // The design's Tahoma 8 pt. Without it, a sans face about as narrow at 11 px, so the
    // labels fit the places the template gives them; the system sans as the last resort.
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(QStringLiteral("Tahoma"))) {
        QFont f(QStringLiteral("Tahoma"));
        f.setPointSize(8);
        return f;
    }
    QFont f(QStringLiteral("Sans Serif"));
    for (const char* family : {"Liberation Sans", "Arimo", "Arial", "Nimbus Sans"}) {
        if (installed.contains(QLatin1String(family))) {
            f.setFamily(QLatin1String(family));
            break;
        }
    }
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}

QWidget* makeWidget(const ControlTemplate& c, QWidget* parent)
{
    const QString text = QString::fromUtf8(c.text);
    switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
        auto* b = new QPushButton(text, parent);
        b->setAutoDefault(false);
        b->setDefault(c.kind == ControlKind::DefaultPushButton);
        return b;
    }
    case ControlKind::ListView: {
        // A view: the rows it shows are a model's.
        auto* v = new QTreeView(parent);
        v->setRootIsDecorated(false);
        v->setUniformRowHeights(true);
        v->setSortingEnabled(false);
        v->setItemsExpandable(false);
        v->setAllColumnsShowFocus(true);
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->header()->setStretchLastSection(false);
        v->header()->setSectionsMovable(false);
        return v;
    }
    case ControlKind::Label:
        return new QLabel(text, parent);
    case ControlKind::CenteredLabel: {
        auto* l = new QLabel(text, parent);
        l->setAlignment(Qt::AlignCenter);
        return l;
    }
    case ControlKind::Edit:
        return new QLineEdit(text, parent);
    case ControlKind::DigitsEdit: {
        auto* e = new QLineEdit(text, parent);
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        return e;
    }
    case ControlKind::ProgressBar: {
        auto* p = new QProgressBar(parent);
        p->setTextVisible(false);
        p->setRange(0, 100);
        p->setValue(0);
        return p;
    }
    case ControlKind::GroupBox: {
        // Only a frame around other controls: clicks go through to what lies under it.
        auto* g = new QGroupBox(text, parent);
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        return g;
    }
    case ControlKind::DropDownList: {
        auto* combo = new FittingComboBox(parent);
        combo->setEditable(false);
        combo->addItems(c.items);
        return combo;
    }
    case ControlKind::Trackbar: {
        auto* s = new QSlider(Qt::Horizontal, parent);
        s->setTickPosition(QSlider::NoTicks);
        return s;
    }
    case ControlKind::RadioButton:
        return new QRadioButton(text, parent);
    case ControlKind::BitmapLabel: {
        auto* l = new QLabel(parent);
        l->setPixmap(QPixmap(text));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setCursor(Qt::PointingHandCursor);
        return l;
    }
    }
    return nullptr;
}

} // namespace

void createControls(QWidget* dialog, const DialogTemplate& t)
{
    dialog->setWindowTitle(QString::fromUtf8(t.caption));
    dialog->setFont(dialogFont());
    const QRect size = dialogUnitsToPixels(0, 0, t.width, t.height);
    dialog->resize(size.size());
    readInTemplateOrder(dialog);
    std::vector<QWidget*> made;
    for (const ControlTemplate& c : t.controls) {
        QWidget* w = makeWidget(c, dialog);
        markTemplatePlace(w, int(made.size()));
        made.push_back(w);
        w->setProperty(kIdProperty, c.id);
        if (c.id != kNoControlId)
            w->setObjectName(QStringLiteral("c%1").arg(c.id));
        QRect r = dialogUnitsToPixels(c.x, c.y, c.width, c.height);
        if (c.kind == ControlKind::DropDownList)
            r.setHeight(kDropDownBoxHeightPx);
        w->setGeometry(r);
        if (auto* list = qobject_cast<FittingComboBox*>(w))
            list->fitEntries();
        w->setVisible(c.visible);
        if (!c.visible)
            w->setAttribute(Qt::WA_WState_ExplicitShowHide); // stays hidden when the dialog shows
    }
    // Earlier controls lie over later ones, as the template's order stacks them in the
    // designed window system: where two overlap, the earlier one takes the click. Screen
    // readers still meet them in the template's order.
    for (QWidget* w : made)
        w->lower();
    // Labels name their controls, so screen readers announce them.
    for (size_t i = 0; i < t.controls.size(); ++i) {
        if (t.controls[i].buddyId == kNoControlId)
            continue;
        if (auto* label = qobject_cast<QLabel*>(made[i]))
            label->setBuddy(control(dialog, t.controls[i].buddyId));
    }
}

QWidget* control(const QWidget* dialog, int id)
{
    const auto children = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        if (controlId(w) == id)
            return w;
    }
    return nullptr;
}

int controlId(const QWidget* widget)
{
    const QVariant v = widget ? widget->property(kIdProperty) : QVariant();
    return v.isValid() ? v.toInt() : kNoControlId;
}
