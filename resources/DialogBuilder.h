// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "resources/DialogTemplate.h"

class QWidget;

// Creates the template's controls as children of the dialog at their fixed pixel places,
// sets the caption and the client size, and gives every control its numeric ID.
void createControls(QWidget* dialog, const DialogTemplate& dialogTemplate);

// The child carrying the numeric control ID, or nullptr.
QWidget* control(const QWidget* dialog, int id);

// The numeric control ID a widget carries, or kNoControlId.
int controlId(const QWidget* widget);
