# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack for each package it makes. The libraries the package needs are read by
# dpkg-shlibdeps from its programs, in one call, so that each library is named once with the
# highest version any of them needs.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(REEL_DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
  # dpkg-shlibdeps wants a debian/control in its working folder; an empty one will do.
  set(scratch ${CPACK_REEL_SCRATCH})
  file(MAKE_DIRECTORY ${scratch}/debian)
  file(TOUCH ${scratch}/debian/control)
  execute_process(
    COMMAND ${REEL_DPKG_SHLIBDEPS} -O ${CPACK_REEL_PROGRAMS}
    WORKING_DIRECTORY ${scratch}
    OUTPUT_VARIABLE shlibs
    ERROR_VARIABLE shlibs_errors
    RESULT_VARIABLE shlibs_result)
  if(NOT shlibs_result EQUAL 0 OR NOT shlibs MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR
      "cannot read the libraries of ${CPACK_REEL_PROGRAMS}: ${shlibs_errors}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${CMAKE_MATCH_1}")
endif()
