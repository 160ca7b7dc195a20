// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ClipmillDlg.h"
#include "resources/ControlIds.h"
#include "resources/DialogBuilder.h"
#include "resources/DialogTemplate.h"
#include "resources/FittingComboBox.h"
#include "sources/RangeDialog.h"
#include "tests/support/ScriptedShell.h"
#include "tests/support/TestSandbox.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>

namespace
{

// The width a control's text takes and the width the control gives it, as its style draws
// it; every entry for a drop-down list, shown in the closed box.
struct Fit {
    QString text;
    int needed = 0;
    int given = 0;
};

QList<Fit> textsOf(QWidget* w)
{
    const QFontMetrics metrics = w->fontMetrics();
    const auto textWidth = [&metrics](const QString& text) {
        return metrics.size(Qt::TextShowMnemonic, text).width();
    };
    QList<Fit> fits;
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.rect = combo->rect();
        option.editable = false;
        option.frame = true;
        // The style draws the current entry one pixel in from either side of the field.
        const int given =
            combo->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                .width() -
            2;
        // What the closed box shows of each entry: the entry itself, or cut short with "…"
        // where no readable font size fits it.
        const auto* fitting = qobject_cast<FittingComboBox*>(combo);
        for (int i = 0; i < combo->count(); ++i) {
            const QString shown = fitting ? fitting->shownText(i) : combo->itemText(i);
            fits.append({shown, metrics.horizontalAdvance(shown), given});
        }
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.rect = radio->rect();
        option.text = radio->text();
        const int given =
            radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio).width();
        fits.append({radio->text(), textWidth(radio->text()), given});
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        option.text = button->text();
        const int given =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        fits.append({button->text(), textWidth(button->text()), given});
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        fits.append({box->title(), textWidth(box->title()), box->width()});
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        if (!label->text().isEmpty() && !label->wordWrap())
            fits.append({label->text(), textWidth(label->text()), label->contentsRect().width()});
    }
    return fits;
}

// Every control's text that does not fit, as "ID "text": needed > given".
QStringList misfits(const QWidget* dialog)
{
    QStringList found;
    for (QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        for (const Fit& fit : textsOf(w)) {
            if (fit.needed > fit.given)
                found << QStringLiteral("%1 \"%2\": %3 > %4")
                             .arg(controlId(w))
                             .arg(fit.text)
                             .arg(fit.needed)
                             .arg(fit.given);
        }
    }
    return found;
}

void choose(QComboBox* list, int index)
{
    list->setCurrentIndex(index);
    Q_EMIT list->activated(index);
}

} // namespace

// Every text of both dialogs fits its control at the fonts the program uses: labels,
// buttons, radios, group boxes, and every entry any output type or device format puts into
// a drop-down list, in the closed list.
class TestTextFit : public QObject
{
    Q_OBJECT

public:
    explicit TestTextFit(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    void mainWindowTextsFit()
    {
        ScriptedShell shell(m_sandbox.programFolder());
        CClipmillDlg dlg(shell);
        dlg.OnInitDialog();
        QStringList found = misfits(&dlg);
        for (int type = 0; type < dlg.control<QComboBox>(ControlId::kOutputType)->count(); ++type) {
            choose(dlg.control<QComboBox>(ControlId::kOutputType), type);
            found << misfits(&dlg);
            for (int format = 0; format < dlg.control<QComboBox>(ControlId::kVideoFormat)->count();
                 ++format) {
                choose(dlg.control<QComboBox>(ControlId::kVideoFormat), format);
                found << misfits(&dlg);
            }
        }
        found.removeDuplicates();
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n"))));
    }

    void trimVideoTextsFit()
    {
        CRangeDialog dlg;
        dlg.m_strFile = QStringLiteral("/v/clip.flv");
        dlg.m_nDuration = 7200;
        dlg.m_nEnd = 7200;
        dlg.OnInitDialog();
        const QStringList found = misfits(&dlg);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n"))));
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestTextFit, QApplication)
#include "tst_TextFit.moc"
