// Label lists shown in the user-interface language. Each entry is the
// catalogue's translation of its English text, or the English text where
// the catalogue has none (and always before translation is set up).
#pragma once
#include <wx/string.h>

#include "startup/kvn_name_list.h"

// Edit mode of a keystone element (0 lock, 1 element mode, 2 pivot mode):
// the labels of the element's mode radio buttons.
extern const kvn_name_list keystone_edit_mode_labels;

// The name of a new 3D element; an element made from a model file is named
// this label, a blank and the model file's name.
wxString element3d_name_label();

// The "View" and "Content" choices of a 3D element. Their entries stand for
// codes: view code = index + element3d_view_code_base, content code = index
// + element3d_content_code_base (stored as keystone3D_element_preview_texture).
extern const kvn_name_list element3d_view_labels;
extern const kvn_name_list element3d_content_labels;
inline constexpr int element3d_view_code_base = 5999;
inline constexpr int element3d_content_code_base = 6019;
inline constexpr int element3d_initial_view_code = 6001;     // "3D Setup"
inline constexpr int element3d_initial_content_code = 6019;  // "White Raster"

// Action type of an IO mapping line (the attribute `type` of iomapline,
// 0 to 13; 4 and 5 are reserved).
extern const kvn_name_list io_action_names;
