#pragma once

#include "app/ControlPos.h"

#include <array>

// The main window's controls that follow its right and bottom edges, in registration
// order. Every other control keeps its template place whatever the window's size.
struct AnchorRegistration {
    int controlId;
    quint32 flags;
};

namespace MainWindowAnchors
{

using F = CControlPos::AnchorFlag;
inline constexpr quint32 kGrow = F::ANCHOR_SIZE_X | F::ANCHOR_SIZE_Y;
inline constexpr quint32 kDown = F::ANCHOR_MOVE_Y;
inline constexpr quint32 kDownWiden = F::ANCHOR_MOVE_Y | F::ANCHOR_SIZE_X;
inline constexpr quint32 kDownRight = F::ANCHOR_MOVE_X | F::ANCHOR_MOVE_Y;

inline constexpr std::array<AnchorRegistration, 23> kRegistrations{{
    {1004, kGrow},      // file list
    {1052, kDown},      // "Output file type:"
    {1042, kDown},      // output type list
    {1044, kDown},      // "Video Format:"
    {1006, kDown},      // video format list
    {1054, kDown},      // "Video Quality:"
    {1055, kDown},      // "Audio Channel:"
    {1056, kDown},      // "Frame Size:"
    {1057, kDown},      // "Width:"
    {1058, kDown},      // "Height:"
    {1059, kDown},      // "Output Folder:"
    {1037, kDown},      // bitrate list
    {1038, kDown},      // frame size list
    {1041, kDown},      // channel list
    {1017, kDown},      // width edit
    {1018, kDown},      // height edit
    {1053, kDownWiden}, // group box
    {1007, kDownWiden}, // output folder edit
    {1008, kDownRight}, // "..."
    {1009, kDownWiden}, // progress bar
    {1010, kDownRight}, // "Convert"
    {1023, kDownRight}, // web address
    {1051, kDown},      // time text
}};

} // namespace MainWindowAnchors
