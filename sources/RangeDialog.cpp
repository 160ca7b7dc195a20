// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/RangeDialog.h"

#include "resources/ControlIds.h"
#include "resources/DialogBuilder.h"
#include "sources/FormatSeconds.h"
#include "sources/TrimRange.h"

#include <QLabel>
#include <QPushButton>

CRangeDialog::CRangeDialog(QWidget* parent) : QDialog(parent)
{
    // The controls must exist before DoDataExchange() and the connections below look them up by
    // id.
    createControls(this, trimVideoTemplate());
    setFixedSize(size()); // a modal frame: not resizable
    DoDataExchange();
    connect(qobject_cast<QPushButton*>(control(this, ControlId::kOk)), &QPushButton::clicked, this,
            &CRangeDialog::OnOK);
    connect(qobject_cast<QPushButton*>(control(this, ControlId::kCancel)), &QPushButton::clicked,
            this, &CRangeDialog::reject);
    connect(qobject_cast<QPushButton*>(control(this, ControlId::kTrimAll)), &QPushButton::clicked,
            this, &CRangeDialog::OnAll);
}

CRangeDialog::~CRangeDialog() = default;

void CRangeDialog::DoDataExchange()
{
    m_staticLength = qobject_cast<QLabel*>(control(this, ControlId::kTrimLength));
    m_staticFile = qobject_cast<QLabel*>(control(this, ControlId::kTrimFile));
    m_staticFile->setTextFormat(Qt::PlainText); // a file name is never markup
    m_editStart.attach(qobject_cast<QLineEdit*>(control(this, ControlId::kTrimStart)));
    m_editEnd.attach(qobject_cast<QLineEdit*>(control(this, ControlId::kTrimEnd)));
}

// The fields are filled from the inputs on each run, so the caller sets m_nStart, m_nEnd,
// m_nDuration and m_strFile before calling.
int CRangeDialog::DoModal(const std::function<int(QDialog&)>& runModal)
{
    OnInitDialog();
    return runModal(*this);
}

bool CRangeDialog::OnInitDialog()
{
    m_editStart.SetSeconds(m_nStart);
    showEnd(m_nEnd);
    m_staticFile->setText(m_strFile);
    m_staticLength->setText(QStringLiteral("Source Length: ") + FormatSeconds(m_nDuration));
    return true;
}

// Changes only the two fields; m_nStart and m_nEnd follow on OK, so Cancel still leaves them as
// they were.
void CRangeDialog::OnAll()
{
    m_editStart.SetSeconds(0);
    showEnd(m_nDuration);
}

void CRangeDialog::showEnd(int seconds)
{
    m_editEnd.SetSeconds(seconds);
    m_endShown = seconds;
    // The text is read back from the field rather than formatted here, so endSeconds() compares
    // with what the field really shows.
    m_endShownText = m_editEnd.text();
}

int CRangeDialog::endSeconds() const
{
    // With an end of 90000 seconds (25 hours) the untouched field still yields 90000; once its
    // text differs, the time typed there counts.
    return m_editEnd.text() == m_endShownText ? m_endShown : m_editEnd.GetSeconds();
}

void CRangeDialog::OnOK()
{
    const TrimRange range = correctedTrim(m_editStart.GetSeconds(), endSeconds(), m_nDuration);
    m_nStart = range.start;
    m_nEnd = range.end;
    // The base class is called by name because accept() of this class leads back to OnOK() and
    // would recurse without end.
    QDialog::accept();
}

void CRangeDialog::accept()
{
    OnOK();
}
