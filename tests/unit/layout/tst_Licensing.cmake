# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Every file of the repository states its copyright and licence, and every licence named has
# its text in LICENSES/: Debian's `reuse lint` checks it, where it is installed.
find_program(REUSE reuse)
if(NOT REUSE)
  message("SKIP: reuse is not installed")
  return()
endif()
execute_process(COMMAND ${REUSE} --root ${SOURCE_DIR} lint
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "reuse lint:\n${out}")
endif()
