#include "resources/DialogTemplate.h"

namespace
{
constexpr bool shown = true;
constexpr bool hidden = false;
constexpr int none = kNoControlId;
constexpr char kVendorAddress[] = "https://reelpress.example.org/";
} // namespace

// The main window "Reelpress 3.0", in template (tab) order.
const DialogTemplate& mainWindowTemplate()
{
    using K = ControlKind;
    // The entries of the output type list; their index is the output type.
    static const QStringList outputTypes{"AVI",
                                         "MPEG (MPEG1 or MPEG2)",
                                         "WMV",
                                         "MP3 (Audio Only)",
                                         "MP4 (iPod, iPhone, PSP, MP4 Player...)",
                                         "3GP (Mobile Phones)"};
    static const DialogTemplate t{
        102,
        "Reelpress 3.0",
        410,
        366,
        {
            {1000, K::PushButton, "&Add", 8, 137, 53, 16, shown, none, {}},
            {1001, K::PushButton, "&Remove", 65, 137, 53, 16, shown, none, {}},
            {1002, K::PushButton, "&Clear", 122, 137, 53, 16, shown, none, {}},
            {1003, K::PushButton, "Edit", 179, 137, 57, 16, shown, none, {}},
            {1004, K::ListView, "", 7, 6, 392, 121, shown, none, {}},
            {1059, K::Label, "Output Folder:", 18, 172, 64, 10, shown, 1007, {}},
            {1007, K::Edit, "", 84, 170, 239, 13, shown, none, {}},
            {1008, K::PushButton, "...", 329, 169, 21, 14, shown, none, {}},
            {1009, K::ProgressBar, "", 47, 292, 68, 8, hidden, none, {}},
            {1010, K::PushButton, "Convert", 334, 137, 65, 16, shown, none, {}},
            {1023, K::CenteredLabel, kVendorAddress, 299, 294, 104, 10, hidden, none, {}},
            {1053, K::GroupBox, "", 7, 158, 395, 85, shown, none, {}},
            {1054, K::Label, "Video Quality:", 3, 348, 55, 10, hidden, 1037, {}},
            {1037, K::DropDownList, "", 64, 348, 60, 165, shown, none, {}},
            {1056, K::Label, "Frame Size:", 153, 348, 40, 10, hidden, 1038, {}},
            {1038, K::DropDownList, "", 81, 216, 90, 123, shown, none, {}},
            {1057, K::Label, "Width:", 11, 310, 27, 9, hidden, 1017, {}},
            {1058, K::Label, "Height:", 99, 311, 29, 9, hidden, 1018, {}},
            {1017, K::DigitsEdit, "", 190, 217, 37, 12, shown, none, {}},
            {1018, K::DigitsEdit, "", 244, 217, 41, 12, shown, none, {}},
            {1055, K::Label, "Audio Channel:", 269, 312, 54, 11, hidden, 1041, {}},
            {1041, K::DropDownList, "", 326, 314, 79, 61, hidden, none, {"Mono", "Stereo"}},
            {1042, K::DropDownList, "", 79, 328, 80, 124, shown, none, outputTypes},
            {1052, K::Label, "Output file type:", 1, 326, 63, 10, hidden, 1042, {}},
            {1044, K::Label, "Video Format:", 20, 196, 47, 9, shown, 1006, {}},
            {1006, K::DropDownList, "", 81, 194, 90, 158, shown, none, {}},
            {1045, K::ListView, "", 0, 289, 6, 6, hidden, none, {}},
            {1051, K::Label, "00:00:00", 8, 289, 155, 11, hidden, none, {}},
            {none, K::Label, "Video Quality:", 183, 194, 48, 13, shown, 1066, {}},
            {1066, K::Trackbar, "", 269, 191, 90, 17, shown, none, {}},
            {1071, K::Label, "Highest", 361, 194, 29, 12, shown, none, {}},
            {1070, K::Label, "Lowest", 240, 194, 25, 13, shown, none, {}},
            {none, K::Label, "Video Size:", 19, 217, 43, 13, shown, 1038, {}},
            {1068, K::RadioButton, "Original", 14, 278, 41, 10, shown, none, {}},
            {1069, K::RadioButton, "Custom", 55, 276, 42, 10, shown, none, {}},
            {none, K::Label, "x", 232, 218, 9, 11, shown, none, {}},
            {1072, K::BitmapLabel, ":/logo.png", 309, 214, 88, 23, shown, none, {}},
        }};
    return t;
}
