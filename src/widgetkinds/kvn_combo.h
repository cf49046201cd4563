// kvn_combo: the drop-down choice widget. It shows the selected entry of a
// list of texts on its main button and opens a list of rows below (or
// above) itself from which the user picks another; the list scrolls when
// the entries outnumber the rows. While the list is open the combo takes
// exclusive mouse and key delivery: the wheel scrolls (or, when the list
// does not scroll, moves the selection), typing searches the entries
// (Tab goes to the next match), the arrows move the selection and Enter
// confirms. It draws with OpenGL in the widget tree or as an ImGui combo.
//
// The entries are a list shared with the owner: the combo keeps it alive.
// Owners that change their entries change the shared list in place and
// call refresh_all (the media cache does so after it opened media).
//
// Values: setValue maps the value onto the number of rows (not of
// entries), so 0.5 on a combo with 4 rows selects index 2 whatever the
// number of entries; get_value is the selection over the number of
// entries. The target hears (target index, 0, 0, kind) for every mouse
// event on a row and kind 1 for every choice.
//
// Kind number 22; stored as the element "Choice2" whose "value" is the
// selection. GUI thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"
#include "widgetkinds/kvn_scrollbar.h"
#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/events/kvn_wxkeyevent.h"
#include "widgets/kvn_textbutton.h"
#include "widgets/kvn_widget.h"

class kvn_combo : public kvn_widget,
                  public kvn_mutual_exclusive_eventreceiver<wxMouseEvent>,
                  public kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent> {
public:
    using mouse_receiver = kvn_mutual_exclusive_eventreceiver<wxMouseEvent>;
    using key_receiver = kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>;
    using choice_list = std::shared_ptr<wxArrayString>;

    static constexpr int kind = kvn_widget_kind::combo;
    // Target indexes: the main button, and the first row (row i: 44 + i).
    static constexpr std::int32_t main_button_index = 43;
    static constexpr std::int32_t first_row_index = 44;
    // Notification kind of a choice.
    static constexpr float kind_chosen = 1.0f;

    // Needs a widget registry (the rows are registered widgets).
    kvn_combo();
    ~kvn_combo() override;
    kvn_combo(const kvn_combo&) = delete;
    kvn_combo& operator=(const kvn_combo&) = delete;

    int get_type_id() const override { return kind; }
    void set_x2(float x) override;
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    void draw() override;
    using kvn_widget::draw_imgui;
    // A button with fewer than 2 rows, else an ImGui combo over the
    // entries. True when pressed or when the selection changed.
    bool draw_imgui(const wxString& label);
    void receive_notification(const t_widget_notification& notification) override;
    // The selection, the main text, the number of entries and every entry
    // followed by a comma. A list that would not fit one packet ends after
    // the last whole entry that fits, followed by "...".
    void osc_append_reply(kvn_osc_reply& reply) override;
    // "select" and a text selects that entry; a number n selects entry n
    // (counted from 1). Both tell the target (kind 1).
    bool osc_message(const kvn_osc_received_message& message, const std::string& id) override;
    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    float get_value() const override;
    void set_value_from(const kvn_io_event& event) override;
    void setValue(float value) override;

    // The mouse receiver: the wheel. Consumes every event.
    t_eventreceiver_event_result handle_event(wxMouseEvent event) override;
    // The key receiver: type-ahead, arrows and Enter. Consumes every event.
    t_eventreceiver_event_result handle_event(kvn_wxkeyevent event) override;

    // Shares the owner's entries (null: no choices, no rows).
    void set_choices(choice_list entries);
    const choice_list& get_choices() const { return choices; }
    void set_visible_rows(std::int32_t n);
    // No notification; invalid indexes are ignored.
    void set_selection(std::int32_t index);
    void set_selection_by_text(const wxString& text);
    std::int32_t get_selection() const { return selection; }
    wxString get_text() const { return main_button.get_text(); }
    // The rows show the entries from the scroll offset on.
    void refresh_rows();
    void show_selection();
    // Takes the scroll offset from the scroll bar's value, as drawing the
    // open list does.
    void follow_scroll_position();
    static void refresh_all();

    bool is_open() const { return open; }
    float get_scroll_offset() const { return scroll_offset; }
    // The scroll bar's value, 1 at the top of the list and 0 at its end.
    float get_scroll_position() const { return scrollbar.get_value(); }
    kvn_scrollbar& get_scrollbar() { return scrollbar; }
    bool is_scrollable() const { return scrollable; }
    std::size_t entry_count() const { return choices ? choices->GetCount() : 0; }
    const std::vector<kvn_wptr<kvn_textbutton>>& get_rows() const { return rows; }
    // The type-ahead text all combos share.
    static const wxString& get_typeahead_text();

    // Owners set it directly.
    bool opens_upward = false;

private:
    // The ImGui label in UTF-8, converted again only when it changes.
    const char* imgui_label_text(const wxString& label);
    wxString imgui_label_source;
    std::string imgui_label_converted;

    void reset();
    void open_list();
    void close_list();
    void drop_rows();
    void notify(float notification_kind) const;
    // Selects index and shows it, when it is an entry: the shared core of
    // the setters, XML and OSC.
    void select_entry(std::int32_t index);
    bool any_part_hovered();
    void search_typeahead(std::int32_t fallback);
    void draw_arrow() const;
    void draw_rows();
    void draw_row_buttons();
    void draw_scrollbar();

    // The main button fills the strip along its right edge.
    class strip_button : public kvn_textbutton {
    public:
        strip_button() { edge_strip_bits = 1; }
    };

    std::vector<kvn_wptr<kvn_textbutton>> rows;
    strip_button main_button;
    bool open = false;
    kvn_rect dropdown_rect;
    bool scrollable = false;
    std::int32_t saved_offset = -1;
    // Its value is the scroll position of the list. Destroyed before the
    // main button.
    kvn_scrollbar scrollbar;
    std::int32_t row_count = 0;
    float scroll_offset = 0.0f;
    std::int32_t selection = 0;
    bool chosen = false;
    choice_list choices;
    std::int32_t match_cycle = 0;
};
