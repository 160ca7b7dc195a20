#include "resources/DialogTemplate.h"

// The "Trim Video" dialog, in template (tab) order. IDs 1 and 2 are OK and Cancel.
const DialogTemplate& trimVideoTemplate()
{
    using K = ControlKind;
    constexpr int none = kNoControlId;
    static const DialogTemplate t{
        131,
        "Trim Video",
        239,
        97,
        {
            {1, K::DefaultPushButton, "OK", 171, 47, 50, 14, true, none, {}},
            {2, K::PushButton, "Cancel", 171, 67, 50, 14, true, none, {}},
            {1046, K::Label, "Static", 11, 8, 221, 9, true, none, {}},
            {1047, K::Label, "Source Length: 00:00:00", 11, 23, 117, 9, true, none, {}},
            {none, K::Label, "Set Start Time:", 28, 48, 56, 10, true, 1048, {}},
            {1048, K::Edit, "", 97, 46, 59, 13, true, none, {}},
            {none, K::Label, "Set End Time:", 28, 68, 58, 9, true, 1049, {}},
            {1049, K::Edit, "", 97, 67, 59, 13, true, none, {}},
            {1050, K::PushButton, "All", 171, 25, 50, 14, true, none, {}},
        }};
    return t;
}
