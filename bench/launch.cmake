# SPDX-FileCopyrightText: 2026 The Reelpress developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The launch benchmark: the window's probe of an added file up to the engine's first report,
# against the bare encoder.
add_executable(launch_driver launch_driver.cpp)
target_link_libraries(launch_driver PRIVATE app_widgets)
# The bare side runs the encoder that the build found, the one its encoder image holds.
target_compile_definitions(launch_driver PRIVATE REEL_FFMPEG_PATH="${REEL_FFMPEG}")
set_target_properties(launch_driver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
