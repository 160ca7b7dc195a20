# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening a Debian package's programs are built with, as dpkg-buildflags gives it with
# every hardening feature on: fortified functions, stack protector and clash protection,
# format checks, full RELRO with immediate binding, position-independent programs. The
# optimisation and debug flags stay the build type's own. Fortifying needs optimisation, so
# a Debug build leaves it out; a sanitizer build (REEL_SANITIZE) does without all of it.
option(REEL_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
find_program(REEL_DPKG_BUILDFLAGS dpkg-buildflags)
if(REEL_HARDENING AND REEL_DPKG_BUILDFLAGS AND NOT REEL_SANITIZE)
  set(hardening_env DEB_BUILD_MAINT_OPTIONS=hardening=+all
    "DEB_CFLAGS_MAINT_STRIP=-O2 -g" "DEB_CXXFLAGS_MAINT_STRIP=-O2 -g")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env ${hardening_env} ${REEL_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # Not hardening: it would make the sources' paths relative, which tests rely on.
    list(FILTER flags EXCLUDE REGEX "^-ffile-prefix-map=")
    set(REEL_HARDENING_${kind} ${flags})
  endforeach()
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    list(FILTER REEL_HARDENING_CPPFLAGS EXCLUDE REGEX "_FORTIFY_SOURCE")
  endif()
  add_compile_options(${REEL_HARDENING_CPPFLAGS} ${REEL_HARDENING_CXXFLAGS})
  # Fortified headers mark more results as not to be ignored; the warning stays, but as a
  # warning, so that code written without them still builds.
  add_compile_options(-Wno-error=unused-result)
  add_link_options(${REEL_HARDENING_LDFLAGS})
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
endif()
