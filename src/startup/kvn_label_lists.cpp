/*
 * Wraps static arrays of English texts in lists that are translated at each read. The position of
 * an entry is its number, or its offset from a code base, so inserting or reordering entries
 * changes what stored numbers mean.
 */
#include "startup/kvn_label_lists.h"

#include "foundation/report/kvn_translation.h"

namespace {

constexpr const char* edit_modes[] = {"Lock", "Element Mode", "Pivot Mode"};
// "3D Setup" at index 2 gives 5999 + 2 = 6001, the initial view code.
constexpr const char* element3d_views[] = {"2D Warp", "3D Calibrate", "3D Setup", "3D Facets"};
constexpr const char* element3d_contents[] = {"White Raster", "Black Raster", "Render Output"};
// The reserved entries hold their places: without them "go for and stop" would no longer be number
// 6.
constexpr const char* io_actions[] = {
    "do nothing",
    "pass value",
    "pass opposite value",
    "go to",
    "(reserved)",
    "(reserved)",
    "go for and stop",
    "go for and loop",
    "go for and bounce",
    "go to jittering",
    "randomly move",
    "pass double precision(eg. DMX 16 Bit)",
    "trigger a button on press",
    "trigger a button on release",
};

}  // namespace

constinit const kvn_name_list keystone_edit_mode_labels{edit_modes, kvn_name_list::shown::translated};
constinit const kvn_name_list element3d_view_labels{element3d_views, kvn_name_list::shown::translated};
constinit const kvn_name_list element3d_content_labels{element3d_contents, kvn_name_list::shown::translated};
constinit const kvn_name_list io_action_names{io_actions, kvn_name_list::shown::translated};

wxString element3d_name_label() { return translate(wxString::FromAscii("3D Element")); }
