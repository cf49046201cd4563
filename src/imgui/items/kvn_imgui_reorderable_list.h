// A vertical list of rows in the current ImGui window, one per text of a
// string array, whose rows are picked with a click and moved with ImGui's
// drag and drop. The caller draws each row's content through a callback;
// the list lays a transparent source button over each row, opens an
// animated gap (the drop slot) where the dragged row would land, and
// reorders the array in place on a drop.
//
// The state between frames is the caller's (usually function-local
// statics), handed in by reference. GUI thread only, inside an ImGui
// window.
#pragma once
#include <imgui.h>

#include <functional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

// Option bits.
constexpr int kvn_imgui_list_handles = 1;       // each row ends with the drag handle glyph
constexpr int kvn_imgui_list_keep_dragged = 2;  // the dragged row stays drawn in its place
constexpr int kvn_imgui_list_bottom_align = 4;  // a short list ends at the window's bottom

// The index value meaning "nothing".
constexpr int kvn_imgui_list_none = -33;

struct t_kvn_imgui_list_result {
    int gap_step = 5;      // pixels per frame of the gap animation
    bool changed = false;  // a click, a drop or a row callback answering true
};

// row_size: the last drawn row's size including the item spacing (start
// with (0, 0)). current_index: the clicked row after a click, the row under
// the pointer while dragging, the landing row after a drop; source_index:
// the dragged row. Both are kvn_imgui_list_none while nothing goes on.
// gap_heights: one animated drop-slot height per row. A drop whose payload
// is not one 4-byte row index inside the array does nothing.
t_kvn_imgui_list_result kvn_imgui_reorderable_list(wxArrayString& items, std::function<bool(const wxString&)> row,
                                                   ImVec2& row_size, int& current_index, int& source_index,
                                                   std::vector<int>& gap_heights, int options);
