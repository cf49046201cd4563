// kvn_imgui_splitter: a draggable vertical line that divides a rectangle of
// the canvas into a left and a right part at a fraction of its width. The
// fraction belongs to the caller; middle_splitter_separator_helper draws the
// splitter once per frame and moves the fraction while the user drags it.
//
// The class also reads and writes the stored offsets of divided child panes
// (kvn_imgui_divider_state) in the configuration store.
//
// GUI thread only, inside an ImGui frame (load_position and store_position
// also outside one).
#pragma once
#include <string>

#include <wx/string.h>

#include "foundation/math/kvn_rect.h"

class kvn_config;
struct kvn_imgui_divider_state;

class kvn_imgui_splitter {
public:
    // id: the ImGui name of the splitter window and of its dragging item.
    // minimum_side: neither part may become narrower (pixels).
    kvn_imgui_splitter(const wxString& id, float minimum_side);

    const wxString& id() const { return id_; }
    float minimum_side() const { return minimum_side_; }
    // The splitter window covers the whole rectangle (the pointer is on the
    // line or the line is being dragged).
    bool expanded() const { return expanded_; }

    // offset := the setting "/dividers/" + id, key "delta" of config (a
    // missing setting reads 0 and is written).
    static void load_position(kvn_config& config, kvn_imgui_divider_state& state);
    // Writes the offset to that setting.
    static void store_position(kvn_config& config, const kvn_imgui_divider_state& state);

private:
    friend void middle_splitter_separator_helper(kvn_imgui_splitter& splitter, float& fraction, const kvn_rect& rect);

    wxString id_;
    float minimum_side_;
    bool dragging_at_begin_ = false;  // left button dragged while expanded, at the last draw
    bool hovered_ = false;            // splitter window hovered (with its children), at the last draw
    bool focused_ = false;            // splitter window focused (with its children), at the last draw
    bool expanded_ = false;
    bool expanded_changed_ = false;  // expanded changed at the last draw
    std::string imgui_name_;         // id as ImGui takes it
};
