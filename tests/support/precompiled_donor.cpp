// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The donor of the tests' precompiled headers: it only carries them, so it builds nothing else.
int main()
{
    return 0;
}
