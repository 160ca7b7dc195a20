// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Screen readers meet a template-built dialog's controls in the template's order, although
// the controls stack the other way round for clicks (the earlier one on top). index is the
// control's place in its template.
void markTemplatePlace(QWidget* control, int index);
void readInTemplateOrder(QWidget* dialog);
