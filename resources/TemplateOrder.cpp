// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/TemplateOrder.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusFrame>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace
{

const char kPlaceProperty[] = "templatePlace";
const char kDialogProperty[] = "readInTemplateOrder";

int placeOf(const QWidget* widget)
{
    const QVariant place = widget->property(kPlaceProperty);
    return place.isValid() ? place.toInt() : std::numeric_limits<int>::max();
}

// The dialog as accessibility sees it: its child widgets ordered by their template place
// (others after them, in their own order), not by their stacking.
class TemplateOrderedDialog : public QAccessibleWidget
{
public:
    explicit TemplateOrderedDialog(QWidget* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog)
    {
    }

    int childCount() const override { return int(orderedChildren().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = orderedChildren();
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children.at(index))
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        return int(orderedChildren().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    // The same children that Qt's own interface lists.
    QList<QWidget*> orderedChildren() const
    {
        QList<QWidget*> children;
        for (QObject* object : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(object);
            if (w && !w->isWindow() && !qobject_cast<QFocusFrame*>(w) && !qobject_cast<QMenu*>(w))
                children << w;
        }
        std::stable_sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
            return placeOf(a) < placeOf(b);
        });
        return children;
    }
};

QAccessibleInterface* templateOrderedDialog(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->property(kDialogProperty).toBool())
        return new TemplateOrderedDialog(widget);
    return nullptr;
}

} // namespace

void markTemplatePlace(QWidget* control, int index)
{
    control->setProperty(kPlaceProperty, index);
}

void readInTemplateOrder(QWidget* dialog)
{
    dialog->setProperty(kDialogProperty, true);
    // Installed once: a second installation would only ask the same question twice.
    QAccessible::removeFactory(templateOrderedDialog);
    QAccessible::installFactory(templateOrderedDialog);
}
