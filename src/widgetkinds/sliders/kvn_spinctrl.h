// kvn_spinctrl: a one-line number field linked to a slider or a button. It
// shows the linked widget's scaled value (its value in its range) as a
// number or, in time mode, as a frame timecode HH:MM:SS:FF; while it has
// focus it is an edit buffer: typed digits, Backspace and Delete edit it,
// Enter sets the linked widget (a text that is not a number is evaluated as
// an arithmetic expression), Up and Down (and the wheel) step the digit left
// of the caret, Tab and Shift+Tab move to the next or previous field.
//
// Focus means that the key receiver stands at the front of the exclusive
// key queue: the control grabs both exclusive deliveries when the pointer
// moves over it and gives them up when it leaves. Every key event that
// reaches it is consumed; only character events act.
//
// Number texts are written and read in the "C" locale. Typing keeps the
// text a number; only "-", "-." and the empty text are let through
// unparsed, and these are what Enter hands to the expression parser (which
// rejects them: Enter then changes nothing).
//
// Backspace, Delete and an accepted Enter tell the target (target index, 0,
// 0, kind_commit). Kind number 21. GUI thread only.
#pragma once
#include <cstdint>

#include <wx/event.h>
#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/events/kvn_wxkeyevent.h"
#include "widgets/kvn_widget.h"

class kvn_spinctrl : public kvn_widget,
                     public kvn_mutual_exclusive_eventreceiver<wxMouseEvent>,
                     public kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent> {
public:
    using mouse_receiver = kvn_mutual_exclusive_eventreceiver<wxMouseEvent>;
    using key_receiver = kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>;

    static constexpr int kind = 21;
    static constexpr std::int32_t mode_number = 0;
    static constexpr std::int32_t mode_time = 1;
    static constexpr float kind_commit = 24.0f;

    kvn_spinctrl();
    ~kvn_spinctrl() override;

    int get_type_id() const override { return kind; }
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    void draw() override;
    bool draw_imgui() override;
    // Number mode: the number the whole text spells, else 0.
    float get_value() const override;

    // The wheel, as Up or Down (reversed by the reverse-wheel setting).
    t_eventreceiver_event_result handle_event(wxMouseEvent event) override;
    t_eventreceiver_event_result handle_event(kvn_wxkeyevent event) override;

    // Links a button or slider (other kinds keep the old link; an empty
    // reference unlinks and clears the text) and rebuilds the text from it.
    void link_value(const kvn_wptr<kvn_widget>& widget, std::int32_t mode, float frame);
    // Takes (true) or gives up exclusive mouse and key delivery.
    void set_focus(bool on);
    bool has_focus() const { return key_receiver::has_exclusive(); }
    // The text as drawn: with focus the edit buffer with "|" at the caret,
    // else rebuilt from the linked widget.
    wxString shown_text();

    const wxString& get_text() const { return text; }
    std::int32_t get_cursor() const { return cursor; }
    std::int32_t get_mode() const { return mode; }
    std::int32_t get_visible_chars() const { return visible_chars; }
    std::int32_t get_selection_anchor() const { return selection_anchor; }
    std::int32_t get_selection_end() const { return selection_end; }

    kvn_wptr<kvn_spinctrl> next_field;
    kvn_wptr<kvn_spinctrl> previous_field;

protected:
    wxString text;
    kvn_wptr<kvn_widget> linked;
    std::int32_t cursor = 0;
    std::int32_t visible_chars = 32;
    std::int32_t mode = mode_number;
    float frame_param = 0.0f;
    std::int32_t selection_end = 0;
    std::int32_t selection_anchor = 0;
    float highlight_end_x = 0.0f;
    float highlight_anchor_x = 0.0f;

private:
    // The text one depth step up, inset by 0.1 units, clipped to the box.
    void draw_text();
    void handle_character(const kvn_wxkeyevent& event);
    // Enter; true when the handling ended (an expression was taken).
    bool commit_enter(const wxString& s, bool& commit);
    bool step_number(wxString& s, bool up, bool shift);
    bool step_time(wxString& s, bool up);
    void take_edit(wxString s, std::int32_t caret_move);
    void send_commit();
    void tab_to_next(bool backwards);
    // The text rebuilt from the linked widget, as shown without focus.
    wxString unfocused_text() const;
    // Pixels per unit of the bounding box on screen; 0 before the first draw.
    float pixels_per_unit() const;
};
