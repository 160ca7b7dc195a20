# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Every #include "<folder>/..." of a program file names its own folder or a folder whose
# library its target links directly (the table comes from the targets, see CMakeLists.txt).
# A header goes with the file of its name; a header of its own may include what any target
# of its folder may. The design's fixed arrows are checked on the links themselves.
cmake_minimum_required(VERSION 3.21)
include(${TABLE})
set(faults "")

foreach(folder IN LISTS REEL_FOLDERS)
  file(GLOB files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  foreach(file IN LISTS files)
    string(REGEX REPLACE "\\.h$" ".cpp" unit ${file})
    if(DEFINED REEL_ALLOWED_${unit})
      set(allowed ${REEL_ALLOWED_${unit}})
    else()
      set(allowed ${REEL_FOLDER_ALLOWED_${folder}})
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^#include \"[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "^#include \"([a-z]+)/" included "${line}")
      if(NOT CMAKE_MATCH_1 IN_LIST allowed)
        string(APPEND faults "\n  ${file}: ${line} (it may include ${allowed})")
      endif()
    endforeach()
  endforeach()
endforeach()

# The contract includes nothing of ours, the engine only the contract.
if(NOT REEL_LINKS_contract STREQUAL "")
  string(APPEND faults "\n  contract links ${REEL_LINKS_contract}")
endif()
if(NOT REEL_LINKS_engine STREQUAL "contract")
  string(APPEND faults "\n  engine links ${REEL_LINKS_engine}, not the contract alone")
endif()
# Widget-free libraries stay so: only a <folder>_widgets library links widgets.
foreach(target IN LISTS REEL_TARGETS)
  if(REEL_TYPE_${target} STREQUAL "STATIC_LIBRARY" AND NOT target MATCHES "_widgets$")
    foreach(link IN LISTS REEL_LINKS_${target})
      if(link MATCHES "Widgets$|_widgets$")
        string(APPEND faults "\n  ${target}, a widget-free library, links ${link}")
      endif()
    endforeach()
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "The include rule is broken:${faults}")
endif()
