// kvn_textbutton: a button with a label. In OpenGL the label is shortened
// to the room it has (kvn_label_shortening.h) and scrolls while the pointer
// rests on it; as an ImGui item the label is the caption, with a hidden
// identifier after "##", and a double click opens an in-place editor. The
// label shows in the status field on hover and is the button's OSC reply.
// Kind number 1; it stores itself as a plain "Button".
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <utility>

#include <wx/string.h>

#include "foundation/text/kvn_text_alignment.h"
#include "widgets/kvn_button.h"

class kvn_textbutton : public virtual kvn_button {
public:
    // The text editor's buffer: bytes, terminator included.
    static constexpr std::size_t edit_buffer_size = 2048;

    // The font size is the normal UI font size (needs the main frame for
    // the DPI scale).
    kvn_textbutton();

    int get_type_id() const override { return kind; }
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    void draw() override;
    using kvn_button::draw_imgui;
    // The ImGui button captioned with the text and identified by label
    // ("text##label"); a click tells the target (kind 1).
    bool draw_imgui(const wxString& label, std::pair<double, double> size) override;
    void osc_append_reply(kvn_osc_reply& reply) override;
    wxString get_label() const override { return text; }
    void set_label(const wxString& label) override { text = label; }

    wxString get_text() const { return text; }
    void set_text(const wxString& label) { text = label; }
    void clear_text() { text.clear(); }
    // draw_imgui with in-place editing: a double click opens a text field
    // over the button; Enter takes the text, a click elsewhere closes it.
    bool draw_imgui_editable(const wxString& label, std::pair<double, double> size);

    bool is_editing() const { return editing; }
    bool is_scrolling() const { return scrolling; }
    void set_centred(std::int32_t alignment) { centred = alignment; }
    std::int32_t get_font_size() const { return font_size; }

protected:
    std::int32_t font_size;
    wxString text;
    bool editing = false;
    bool scrolling = false;
    // The label's alignment (kvn_text_alignment.h): centred for
    // single-character buttons; left: it starts 5 pixels from the left edge.
    std::int32_t centred = kvn_text_alignment::left;

private:
    void draw_label();
    // The pixel size the label is drawn at.
    int label_size() const;
    // The in-place editor; true when it was hovered.
    bool draw_editor(float width);
};
