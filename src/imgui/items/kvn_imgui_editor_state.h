// kvn_imgui_editor_state: what the program's own number editors share
// (kvn_imgui_edit_scalar.h, kvn_imgui_value_sliders.h, kvn_imgui_digit_step.h,
// kvn_imgui_time_fields.h). It belongs to the ImGui context the editors draw
// in, as the library's own item state does: made the first time an editor
// of the context asks for it and deleted with the context. Nothing of it is
// stored anywhere.
//
// GUI thread only, with an ImGui context current.
#pragma once

class kvn_imgui_editor_state {
public:
    // The state of the current ImGui context; throws std::logic_error when
    // there is none.
    static kvn_imgui_editor_state& of_current_context();

    // Releases of the Ctrl key over a slider-like editor, counted up to 3;
    // the editors show their Ctrl / Shift+Ctrl hint only while it is below 3.
    int ctrl_hint_count = 0;

    // Set by an editor in the frame it enters keyboard text entry; the digit
    // stepping of that entry consumes and clears it in the same frame.
    bool text_entry_started = false;

    // True while one of the timecode fields (kvn_imgui_time_fields.h) is in
    // keyboard text entry.
    bool timecode_text_entry = false;
};
