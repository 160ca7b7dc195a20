# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Most of a test's compile is parsing <QtTest>, which pulls in all of Qt Core. The tests share
# one precompiled Qt Core instead (and the widget tests one with the widgets they use), made
# once by a small donor target. <QtTest> itself stays out of it: its headers test macros that
# differ from test to test (the test's folders, the modules it links), which would make the
# compiler refuse a shared header; -Winvalid-pch turns any such refusal into an error.

set(REEL_TEST_PCH_Core <QtCore/QtCore> <memory> <csignal> <fcntl.h> <sys/stat.h> <unistd.h>)
set(REEL_TEST_PCH_Widgets ${REEL_TEST_PCH_Core} <QApplication> <QComboBox> <QLabel>
  <QLineEdit> <QPushButton> <QTreeView>)

# Whether a target's compile sees the widgets, through what it links and what that passes on.
function(reel_links_widgets out target)
  set(seen "")
  get_target_property(queue ${target} LINK_LIBRARIES)
  while(queue)
    list(POP_FRONT queue link)
    if(link STREQUAL "Qt6::Widgets")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(link MATCHES "^\\$<LINK_ONLY:" OR link IN_LIST seen OR NOT TARGET ${link})
      continue()
    endif()
    list(APPEND seen ${link})
    get_target_property(next ${link} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND queue ${next})
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

if(REEL_PRECOMPILE)
  foreach(kind Core Widgets)
    add_executable(reeltestpch_${kind} EXCLUDE_FROM_ALL support/precompiled_donor.cpp)
    target_link_libraries(reeltestpch_${kind} PRIVATE Qt6::${kind})
    target_precompile_headers(reeltestpch_${kind} PRIVATE ${REEL_TEST_PCH_${kind}})
    set_target_properties(reeltestpch_${kind} PROPERTIES AUTOMOC OFF)
    # At the tests' own optimisation level, which the compiler checks too.
    target_compile_options(reeltestpch_${kind} PRIVATE ${REEL_TEST_OPTIMIZATION})
  endforeach()
endif()

function(reel_precompile_test name)
  if(NOT REEL_PRECOMPILE)
    return()
  endif()
  reel_links_widgets(widgets ${name})
  if(widgets)
    target_precompile_headers(${name} REUSE_FROM reeltestpch_Widgets)
  else()
    target_precompile_headers(${name} REUSE_FROM reeltestpch_Core)
  endif()
  target_compile_options(${name} PRIVATE -Winvalid-pch)
endfunction()
