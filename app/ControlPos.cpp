// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ControlPos.h"

#include "app/AnchorMath.h"
#include "resources/DialogBuilder.h"

// Shifts and stretches registered child widgets as their parent changes size. AttachParent comes
// first, because it takes the reference size and AddControl refuses without a parent. Each
// MoveControls works from the size recorded by the previous one, not from the original layout.
CControlPos::~CControlPos()
{
    RemoveAllControls();
}

void CControlPos::AttachParent(QWidget* parent)
{
    m_pParent = parent;
    if (!m_pParent)
        return;
    m_nRefWidth = m_pParent->width();
    m_nRefHeight = m_pParent->height();
    RecordParentSize();
}

bool CControlPos::AddControl(int controlId, quint32 flags)
{
    if (!m_pParent)
        return false;
    return AddControl(control(m_pParent, controlId), flags);
}

bool CControlPos::AddControl(QWidget* child, quint32 flags)
{
    if (!m_pParent || !child)
        return false;
    m_entries.append(AnchorEntry{child, flags});
    return true;
}

void CControlPos::MoveControls()
{
    if (!m_pParent)
        return;
    const int dx = AnchorMath::delta(m_pParent->width(), m_nLastWidth, m_nRefWidth);
    const int dy = AnchorMath::delta(m_pParent->height(), m_nLastHeight, m_nRefHeight);
    for (const AnchorEntry& entry : std::as_const(m_entries)) {
        // The QPointer turns null when its widget is deleted; the entry stays in the list and is
        // passed over.
        if (!entry.control)
            continue;
        entry.control->setGeometry(
            AnchorMath::apply(entry.control->geometry(), entry.flags, dx, dy));
    }
    // Recorded after the moves, or the next call would apply the same growth again.
    RecordParentSize();
}

void CControlPos::RecordParentSize()
{
    if (!m_pParent)
        return;
    m_nLastWidth = m_pParent->width();
    m_nLastHeight = m_pParent->height();
}

void CControlPos::RemoveAllControls()
{
    // Only the registrations go; the widgets belong to their parent.
    m_entries.clear();
}
