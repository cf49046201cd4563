// The External IO dialog's IO map editor page: its controls, choosing a
// receiver, the event list, the "Event Settings" group, learning and the
// step that hands the edited lines to the receiver.
#include <tinyxml.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "dialogs/kvn_IOdialog.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_io_script_engine.h"
#include "io/kvn_io_script_packing.h"
#include "io/kvn_io_services.h"
#include "io/kvn_iobase.h"
#include "startup/kvn_label_lists.h"
#include "startup/kvn_name_tables.h"
#include "startup/kvn_osc_address_examples.h"
#include "widgets/events/kvn_eventreceiver_dispatch.h"

namespace {

constexpr int map_border_px = 5;
constexpr int spacer_cell_px = 10;
constexpr int script_min_width_px = 350;
constexpr int script_min_height_px = 180;
constexpr const char* select_io_first = "Select IO first";
constexpr const char* mapline_element = "iomapline";

// The two overloads convert in opposite directions, chosen by argument type: lines, receivers and
// settings use UTF-8 std::string, the controls use wxString.
wxString map_utf8(const std::string& text) { return wxString::FromUTF8(text); }
std::string map_utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Out-of-range numbers go to the nearest end: one above type_last becomes type_last, one below
// type_do_nothing becomes type_do_nothing.
int clamped_type(int type) { return std::clamp(type, kvn_iomapline::type_do_nothing, kvn_iomapline::type_last); }

// A decimal number as typed: "." always, the locale's separator too; 0
// for a text that is none.
double parse_number(const wxString& text) {
    double value = 0.0;
    // The "." form is tried first, so "0.5" reads the same under any locale; "0,5" is accepted
    // where the comma is the locale's separator. Text left over after the number makes both
    // attempts fail, so "5s" gives 0.
    if (text.ToCDouble(&value) || text.ToDouble(&value)) return value;
    return 0.0;
}

// Five decimals with a ".", so 0.5 shows as 0.50000. OnApply reads the shown text back, which
// means that finer digits are rounded away: 0.1234567 is stored as 0.12346.
wxString number_text(double value) { return wxString::FromCDouble(value, 5); }

}  // namespace

wxWindow* kvn_IOdialog::build_map_page(wxWindow* parent) {
    auto* page = new wxPanel(parent, wxID_ANY);

    // "Events"
    auto* events = new wxStaticBoxSizer(wxVERTICAL, page, wxGetTranslation("Events"));
    // The controls are made as children of the static box rather than of the page, as wxWidgets
    // recommends for a wxStaticBoxSizer.
    wxWindow* events_box = events->GetStaticBox();
    wxArrayString labels;
    for (const char* label : receiver_labels) labels.Add(wxGetTranslation(label));
    receiver_choice_ = new wxChoice(events_box, id_receiver, wxDefaultPosition, wxDefaultSize, labels);
    // SetSelection sends no choice event, so this merely shows the first entry and does not run
    // OnReceiverChoice.
    receiver_choice_->SetSelection(0);
    event_list_ = new wxListCtrl(events_box, id_event_list, wxDefaultPosition, wxSize(260, 300),
                                 wxLC_REPORT | wxLC_EDIT_LABELS | wxLC_HRULES | wxLC_VRULES);
    auto* grid = new wxGridSizer(3, 4, 0, 0);
    // Each call also adds the button to the grid, so the order of the calls below is the layout:
    // three rows of four, filled from left to right.
    const auto button = [&](int id, const char* label) {
        auto* made =
            new wxButton(events_box, id, wxGetTranslation(label), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        grid->Add(made, 0, wxEXPAND);
        return made;
    };
    button(id_move_up, "^");
    button(id_move_down, "v");
    button(id_add, "+");
    button(id_remove, "-");
    button(id_copy, "Copy");
    reindex_ = button(id_reindex, "Re-Index");
    // An empty cell that keeps "Clear All" in the last column and the file buttons together on the
    // third row.
    grid->Add(spacer_cell_px, spacer_cell_px);
    button(id_clear_all, "Clear All");
    button(id_load, "Load");
    button(id_insert, "Insert");
    button(id_save, "Save");
    button(id_save_html, "Save HTML");
    events->Add(receiver_choice_, 0, wxALL | wxEXPAND, map_border_px);
    events->Add(event_list_, 1, wxALL | wxEXPAND, map_border_px);
    events->Add(grid, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, map_border_px);

    // "Event Settings"
    auto* settings = new wxStaticBoxSizer(wxVERTICAL, page, wxGetTranslation("Event Settings"));
    wxWindow* settings_box = settings->GetStaticBox();
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    learn_ = new wxButton(settings_box, id_learn, wxGetTranslation("Learn"));
    learn_->SetToolTip(wxGetTranslation("Press Button to Learn"));
    learn_field_ = new wxTextCtrl(settings_box, wxWindow::NewControlId(), wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, wxTE_CENTRE);
    event_suggestions_ = new wxChoice(settings_box, id_event_suggestion);
    event_suggestions_->Append(wxEmptyString);
    event_suggestions_->SetToolTip(wxGetTranslation("Event suggestions"));
    io_map_label_ = new wxStaticText(settings_box, wxID_ANY, wxGetTranslation("IO Map(r)"));
    io_map_choice_ = new wxChoice(settings_box, id_io_map);
    io_map_choice_->Append(wxEmptyString);
    // Stays disabled until fill_io_map_choice finds more than one preset to choose from.
    io_map_label_->Disable();
    io_map_choice_->Disable();
    top->Add(learn_, 1, wxALL, map_border_px);
    top->Add(learn_field_, 1, wxALL, map_border_px);
    top->Add(event_suggestions_, 1, wxALL, map_border_px);
    top->Add(io_map_label_, 0, wxALL | wxALIGN_CENTER_VERTICAL, map_border_px);
    top->Add(io_map_choice_, 2, wxALL, map_border_px);

    auto* action = new wxStaticBoxSizer(wxVERTICAL, settings_box, wxGetTranslation("Do Action"));
    wxWindow* action_box = action->GetStaticBox();
    auto* action_grid = new wxFlexGridSizer(4, 2, map_border_px, map_border_px);
    action_grid->AddGrowableCol(1);
    // These combo boxes are editable, so their text need not match an entry; OnApply has to cope
    // with free text in them.
    const auto combo = [&](int id, const char* label) {
        auto* made = new wxComboBox(action_box, id, wxEmptyString);
        action_grid->Add(new wxStaticText(action_box, wxID_ANY, wxGetTranslation(label)), 0, wxALIGN_CENTER_VERTICAL);
        action_grid->Add(made, 1, wxEXPAND);
        return made;
    };
    target_ = combo(id_target, "Receiver");
    type_ = combo(id_type, "Type");
    time_ = combo(id_time, "Time");
    value_ = combo(id_value, "Value");
    action->Add(action_grid, 0, wxALL | wxEXPAND, map_border_px);

    auto* script_group = new wxStaticBoxSizer(wxVERTICAL, settings_box, wxGetTranslation("Do Script"));
    script_ = new wxStyledTextCtrl(script_group->GetStaticBox(), id_script, wxDefaultPosition, wxDefaultSize,
                                   wxWANTS_CHARS, "stcwindow");
    script_->SetMinSize(wxSize(script_min_width_px, script_min_height_px));
    script_group->Add(script_, 1, wxALL | wxEXPAND, map_border_px);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(new wxButton(settings_box, id_apply, wxGetTranslation("Apply")), 0, wxALL, map_border_px);
    show_js_console_ = new wxCheckBox(settings_box, id_show_js_console, wxGetTranslation("Show Javascript Console"));
    bottom->Add(show_js_console_, 0, wxALL | wxALIGN_CENTER_VERTICAL, map_border_px);

    settings->Add(top, 0, wxEXPAND);
    settings->Add(action, 0, wxALL | wxEXPAND, map_border_px);
    settings->Add(script_group, 1, wxALL | wxEXPAND, map_border_px);
    settings->Add(bottom, 0, wxALIGN_CENTER_HORIZONTAL);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(events, 0, wxALL | wxEXPAND, map_border_px);
    row->Add(settings, 1, wxALL | wxEXPAND, map_border_px);
    page->SetSizer(row);
    return page;
}

void kvn_IOdialog::fill_action_lists() {
    target_->Clear();
    for (const wxString& address : kvn_osc_address_examples) target_->Append(address);
    type_->Clear();
    // The position in this list is used as the line's type: OnItemFocused selects by type number
    // and OnApply stores the selected index. Sorting or filtering the entries would change what
    // gets stored.
    type_->Append(io_action_names.all());
    time_->Clear();
    time_->Append(io_time_suggestions.all());
    value_->Clear();
    value_->Append(io_value_suggestions.all());
}

// Handlers call this first and return on false, so the code after it may use receiver_ without a
// further check. The user is told to select an IO.
bool kvn_IOdialog::require_receiver() const {
    if (receiver_) return true;
    KVN_ERROR(wxGetTranslation(select_io_first));
    return false;
}

// Returns the line behind a list row, or null for a row outside the list. The pointer is a raw one
// into lines_, stored by refresh_event_list, and is good for as long as that line exists.
kvn_iomapline* kvn_IOdialog::row_line(int row) const {
    if (row < 0 || row >= event_list_->GetItemCount()) return nullptr;
    return reinterpret_cast<kvn_iomapline*>(event_list_->GetItemData(row));
}

void kvn_IOdialog::OnReceiverChoice(wxCommandEvent&) {
    // Has to come before receiver_ changes: the pending edits belong to the receiver being left,
    // and a later call would hand them to the new one.
    check_changes_and_update_iobase();
    reindex_->Disable();
    const int entry = receiver_choice_->GetSelection();
    if (entry >= 0 && entry < receiver_count) {
        // The choice index is used directly in receiver_names, so that table and receiver_labels
        // must keep the same order.
        receiver_ = receivers_.find(receiver_names[entry]);
        if (entry == 0 && receiver_) reindex_->Enable();
    }
    load_lines_from_receiver(no_line);
    refresh_event_list();
    if (entry >= 0 && entry < receiver_count) config_.set(kvn_settings::io_dialogsettings_lastopen, entry);
}

// Reads the lines the receiver exports and returns how many there were. With no_line they replace
// the dialog's lines; with a row number they are inserted from that row on, keeping their order.
// Without a receiver nothing is touched and the result is 0. The caller must refresh the list
// afterwards.
int kvn_IOdialog::load_lines_from_receiver(int row) {
    if (!receiver_) return 0;
    if (row == no_line) clear_lines();
    const std::unique_ptr<TiXmlElement> section = receiver_->export_config_section();
    int read = 0;
    for (const TiXmlElement* child = section->FirstChildElement(mapline_element); child;
         child = child->NextSiblingElement(mapline_element)) {
        auto line = std::make_unique<kvn_iomapline>();
        // Drops the default address of a new line, so a missing "receiver" attribute loads as an
        // empty address. For the numeric attributes below, a missing one leaves the line's
        // default, as TinyXML does not write the output then.
        line->address.clear();
        child->QueryIntAttribute("keyA", &line->keyA);
        child->QueryIntAttribute("keyB", &line->keyB);
        child->QueryIntAttribute("type", &line->type);
        line->type = clamped_type(line->type);
        child->QueryDoubleAttribute("delta", &line->delta);
        child->QueryDoubleAttribute("time", &line->time);
        if (const char* address = child->Attribute("receiver")) line->address = address;
        if (const char* packed = child->Attribute("script")) {
            // A script that does not unpack loads as none.
            if (const std::optional<std::string> script = unpack_io_script(packed)) line->script = *script;
        }
        if (row == no_line) {
            lines_.push_back(std::move(line));
        } else {
            // A row beyond the end is cut to the end. Moving row on after each insertion keeps the
            // order: starting at 2, three lines land at 2, 3 and 4 instead of reversed.
            const int at = std::min(row, static_cast<int>(lines_.size()));
            lines_.insert(lines_.begin() + at, std::move(line));
            row = at + 1;
        }
        ++read;
    }
    return read;
}

// Destroys the lines that the list's rows point at, so refresh_event_list has to run before
// row_line is used again.
void kvn_IOdialog::clear_lines() { lines_.clear(); }

// Needs receiver_ to be set, which refresh_event_list checks before calling. With one preset or
// none the choice stays empty and disabled.
void kvn_IOdialog::fill_io_map_choice() {
    io_map_label_->Disable();
    io_map_choice_->Disable();
    io_map_choice_->Clear();
    const std::vector<std::string> presets = receiver_->choose_mapping_file();
    if (presets.size() <= 1) return;
    io_map_label_->Enable();
    io_map_choice_->Enable();
    for (const std::string& name : presets) io_map_choice_->Append(map_utf8(name));
    const std::string chosen = config_.get_string(kvn_settings::receiver_io_map_section(receiver_->name()),
                                                  kvn_settings::receiver_io_map_key, receiver_->default_map_name());
    // The match is case-sensitive. A stored name that is not among the presets gives wxNOT_FOUND,
    // which leaves the choice without a selection.
    io_map_choice_->SetSelection(io_map_choice_->FindString(map_utf8(chosen), true));
}

// Rebuilds the whole list from lines_ and ties each row to its line. It has to follow changes to
// the number or order of the lines, since other methods reach them through the rows. The
// selection, the learn field and the script editor come out empty, so a caller that wants rows
// selected must do so afterwards.
void kvn_IOdialog::refresh_event_list() {
    if (!receiver_) {
        KVN_ERROR(wxGetTranslation(select_io_first));
        return;
    }
    fill_io_map_choice();
    // The topmost selected row is remembered before the set is cleared, so the list can scroll
    // back to about the same place.
    const int keep_visible = selected_rows_.empty() ? 0 : *selected_rows_.begin();
    selected_rows_.clear();

    // ClearAll removes the columns along with the rows, which is why both are appended again.
    event_list_->ClearAll();
    event_list_->AppendColumn(wxGetTranslation("Event"), wxLIST_FORMAT_LEFT);
    event_list_->AppendColumn(wxGetTranslation("Target"), wxLIST_FORMAT_LEFT);
    // The second column takes the width the first one leaves: in a client area of 260 with a first
    // column of 80 it gets 180. The lower bound of 0 covers a list narrower than its first column.
    event_list_->SetColumnWidth(1,
                                std::max(0, event_list_->GetClientSize().GetWidth() - event_list_->GetColumnWidth(0)));

    learn_field_->ChangeValue(wxEmptyString);
    event_suggestions_->Clear();
    for (const std::string& name : receiver_->event_names()) event_suggestions_->Append(map_utf8(name));
    guarded_editor_operation([this] { script_->ClearAll(); });

    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const kvn_iomapline& line = *lines_[i];
        const long row =
            event_list_->InsertItem(static_cast<long>(i), map_utf8(receiver_->keys_to_text(line.keyA, line.keyB)));
        event_list_->SetItem(row, 1, map_utf8(line.address));
        // The pointer goes to the line object and not to its slot in the vector, so it survives
        // swaps and a growing vector. It does not survive removal of the line.
        event_list_->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(lines_[i].get()));
    }
    // The remembered row may be gone after a removal, and an empty list has no row 0.
    if (keep_visible < event_list_->GetItemCount()) event_list_->EnsureVisible(keep_visible);
}

// Together with OnItemDeselected this keeps selected_rows_ equal to the list's selection. The set
// is ordered, so its first element is the topmost selected row.
void kvn_IOdialog::OnItemSelected(wxListEvent& event) { selected_rows_.insert(static_cast<int>(event.GetIndex())); }

void kvn_IOdialog::OnItemDeselected(wxListEvent& event) { selected_rows_.erase(static_cast<int>(event.GetIndex())); }

void kvn_IOdialog::put_script(const std::string& script) {
    guarded_editor_operation([&] {
        if (script.empty())
            script_->ClearAll();
        else
            script_->SetText(map_utf8(script));
    });
}

// Makes the focused row the current line, the one that Add, Copy and Apply work on, and fills the
// settings controls from it. Nothing is written back to the line here.
void kvn_IOdialog::OnItemFocused(wxListEvent& event) {
    // The list announces losing its focused row with no row.
    if (event.GetIndex() < 0) return;
    current_line_ = static_cast<int>(event.GetIndex());
    config_.set(kvn_settings::io_dialogsettings_lastselected, current_line_);
    const kvn_iomapline* line = row_line(current_line_);
    if (!line) return;
    target_->SetValue(map_utf8(line->address));
    time_->SetValue(number_text(line->time));
    value_->SetValue(number_text(line->delta));
    type_->SetSelection(clamped_type(line->type));
    put_script(line->script);
    learn_->Enable();
    learn_field_->Enable();
    learn_field_->ChangeValue(map_utf8(receiver_ ? receiver_->keys_to_text(line->keyA, line->keyB) : std::string()));
    // A call of the program's: the line's own time and value stay.
    wxCommandEvent from_program(wxEVT_COMBOBOX, id_type);
    OnTypeChoice(from_program);
}

// Gives -1 for text that names no action, the same value as wxNOT_FOUND, which OnApply tests for.
int kvn_IOdialog::type_of_text() const { return io_action_names.index_of(type_->GetValue()).value_or(-1); }

// Matches the time and value fields to the chosen action. Some types use neither and have both
// emptied and disabled, type 10 keeps the time alone, and the rest, unknown text included, leave
// both open.
void kvn_IOdialog::OnTypeChoice(wxCommandEvent& event) {
    // Both are enabled first, so a field disabled for the previous type comes back when the new
    // one uses it.
    time_->Enable();
    value_->Enable();
    const int type = type_of_text();
    switch (type) {
        case 0:
        case 1:
        case 2:
        case 4:
        case 5:
        case 11:
        case 12:
        case 13:
            time_->Disable();
            value_->Disable();
            time_->SetValue(wxEmptyString);
            value_->SetValue(wxEmptyString);
            break;
        case 10:
            value_->Disable();
            value_->SetValue(wxEmptyString);
            break;
        default: break;
    }
    // The event that OnItemFocused builds carries no event object, so it does not count as the
    // user's. Without this test, focusing a line would replace its stored numbers by the defaults:
    // picking type 7 by hand sets 1000 and 0.5, focusing a line of type 7 keeps its own.
    const bool by_user = event.GetEventObject() == type_;
    if (by_user && (type == 3 || (type >= 6 && type <= 9))) {
        time_->SetValue("1000");
        value_->SetValue("0.5");
    }
}

// Writes the settings controls into the current line, updates its row and hands the lines to the
// receiver at once, where the grid's edits wait for a later hand-over.
void kvn_IOdialog::OnApply(wxCommandEvent&) {
    if (!require_receiver()) return;
    if (!has_line(current_line_)) return;
    kvn_iomapline& line = *lines_[static_cast<std::size_t>(current_line_)];
    // An editor that fails to answer keeps the line's script.
    guarded_editor_operation([&] { line.script = map_utf8(script_->GetText()); });
    line.address = map_utf8(target_->GetValue());
    // A typed type that names no entry keeps the line's type.
    const int selected = type_->GetSelection() != wxNOT_FOUND ? type_->GetSelection() : type_of_text();
    if (selected != wxNOT_FOUND) line.type = clamped_type(selected);
    // Fields that OnTypeChoice emptied parse as 0, so applying a type without time or value resets
    // those numbers in the line.
    line.delta = parse_number(value_->GetValue());
    line.time = parse_number(time_->GetValue());
    const kvn_iobase::key_pair keys = receiver_->text_to_keys(map_utf8(learn_field_->GetValue()));
    line.keyA = keys.first;
    line.keyB = keys.second;
    // The row is changed in place instead of rebuilding the list, which would drop the selection
    // and clear the settings being edited.
    if (current_line_ < event_list_->GetItemCount()) {
        event_list_->SetItemText(current_line_, learn_field_->GetValue());
        event_list_->SetItem(current_line_, 1, map_utf8(line.address));
    }
    changed_ = true;
    check_changes_and_update_iobase();
}

// Turns the label typed into the list into keys for that line. A cancelled edit changes nothing,
// and an accepted one is marked as changed but not yet handed to the receiver.
void kvn_IOdialog::OnEndLabelEdit(wxListEvent& event) {
    if (!require_receiver()) return;
    if (event.IsEditCancelled()) return;
    kvn_iomapline* line = row_line(static_cast<int>(event.GetIndex()));
    if (line) {
        const kvn_iobase::key_pair keys = receiver_->text_to_keys(map_utf8(event.GetLabel()));
        line->keyA = keys.first;
        line->keyB = keys.second;
    }
    // The list shows the receiver's text for the keys, not the typed one;
    // it is rebuilt once the list has finished with its edit field.
    event.Veto();
    changed_ = true;
    CallAfter([this] { refresh_event_list(); });
}

void kvn_IOdialog::start_learn() {
    learn_->SetLabel(wxGetTranslation("..."));
    Bind(wxEVT_CHAR_HOOK, &kvn_IOdialog::OnLearnKeyHook, this);
    // Counts the Bind calls, so that OnLearnKeyHook unbinds as often as the hook was bound, one
    // for each key it gets.
    ++learn_hooks_;
}

// Starts listening for a key in the dialog and also registers the button and the field with the
// receiver by window id. Without a receiver it does nothing and reports nothing.
void kvn_IOdialog::OnLearn(wxCommandEvent&) {
    if (!receiver_) return;
    start_learn();
    receiver_->add_learn_window(learn_->GetId());
    receiver_->add_learn_window(learn_field_->GetId());
}

// The char hook reaches the dialog before the focused control sees the key. The hook is removed
// first, so later keys work normally again, and the key is passed on as a key-up although the hook
// fires on the press.
void kvn_IOdialog::OnLearnKeyHook(wxKeyEvent& event) {
    if (learn_hooks_ > 0) {
        Unbind(wxEVT_CHAR_HOOK, &kvn_IOdialog::OnLearnKeyHook, this);
        --learn_hooks_;
    }
    // The key goes into the program's key handling, not into the focused
    // control.
    dispatch_key_to_receivers(kvn_wxkeyevent(event, kvn_wxkeyevent::key_up));
}

// The suggestion just fills the field; it becomes the line's keys when Apply is pressed.
void kvn_IOdialog::OnEventSuggestion(wxCommandEvent&) {
    learn_field_->SetValue(event_suggestions_->GetStringSelection());
}

void kvn_IOdialog::OnIoMapChanged(wxCommandEvent&) {
    if (!receiver_) return;
    const std::string section = kvn_settings::receiver_io_map_section(receiver_->name());
    // Read with the same default as in fill_io_map_choice, so picking the default map while none
    // is stored counts as no change and shows no message.
    const std::string stored =
        config_.get_string(section, kvn_settings::receiver_io_map_key, receiver_->default_map_name());
    const std::string chosen = map_utf8(io_map_choice_->GetStringSelection());
    if (chosen == stored) return;
    config_.set_string(section, kvn_settings::receiver_io_map_key, chosen);
    dialogs_.show_message_box(GetParent(), wxGetTranslation("Please Restart"), wxGetTranslation("Please Restart"), wxOK,
                              wxDefaultPosition);
}

// Hands the edited lines to the receiver as XML, the counterpart of load_lines_from_receiver, and
// then has the mapping lines reloaded. It walks the list's rows rather than lines_, so the list
// must have been refreshed since the last structural change. Without pending changes, or without a
// receiver, nothing is sent.
void kvn_IOdialog::check_changes_and_update_iobase() {
    if (receiver_ && changed_) {
        TiXmlElement container("unused_vehicle");
        for (int row = 0; row < event_list_->GetItemCount(); ++row) {
            const kvn_iomapline* line = row_line(row);
            if (!line) {
                KVN_INFO("kvn_IOdialog::check_changes_and_update_iobase, no item_ptr");
                continue;
            }
            TiXmlElement element(mapline_element);
            element.SetAttribute("keyA", line->keyA);
            element.SetAttribute("keyB", line->keyB);
            element.SetAttribute("receiver", line->address);
            // An empty script is left out, and loading treats the missing attribute as no script.
            if (!line->script.empty()) element.SetAttribute("script", pack_io_script(line->script));
            element.SetDoubleAttribute("delta", line->delta);
            element.SetDoubleAttribute("time", line->time);
            element.SetAttribute("type", clamped_type(line->type));
            // InsertEndChild stores a clone, so the local element may go out of scope at the end
            // of each round.
            container.InsertEndChild(element);
        }
        // Edited scripts start in a new engine, like the lines of a new show.
        receivers_.services().script_engine().recreate();
        receiver_->build_mapping_ui(container);
        // Comes after build_mapping_ui, so that the reload finds the receiver's new mapping.
        receivers_.reload_all_mapping_lines();
    }
    changed_ = false;
}
