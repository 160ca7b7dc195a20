// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Keeps registered child controls in place relative to the parent's right and bottom
// edges. Sizes below the reference size (the parent's client size when attached) count
// as the reference size, so shrinking below it moves nothing.
class CControlPos
{
public:
    enum AnchorFlag : quint32 {
        ANCHOR_MOVE_X = 1,
        ANCHOR_MOVE_Y = 2,
        ANCHOR_SIZE_X = 4,
        ANCHOR_SIZE_Y = 8,
    };

    CControlPos() = default;
    virtual ~CControlPos();
    CControlPos(const CControlPos&) = delete;
    CControlPos& operator=(const CControlPos&) = delete;

    void AttachParent(QWidget* parent);
    bool AddControl(int controlId, quint32 flags);
    bool AddControl(QWidget* control, quint32 flags);
    virtual void MoveControls();
    virtual void RecordParentSize();
    void RemoveAllControls();

    int entryCount() const { return m_entries.size(); }

private:
    struct AnchorEntry {
        QPointer<QWidget> control;
        quint32 flags;
    };

    QWidget* m_pParent = nullptr;
    int m_nLastWidth = 0;
    int m_nLastHeight = 0;
    int m_nRefWidth = 0;
    int m_nRefHeight = 0;
    QList<AnchorEntry> m_entries;
};
