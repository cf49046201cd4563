// The editor's construction, tabs, values and notifications.
#include "editor/kvn_editor.h"

#include "editor/kvn_editor_docked_panel.h"

#include <algorithm>
#include <cmath>

#include <wx/intl.h>

#include "clips/kvn_clip_services.h"
#include "editor/kvn_compression_tab.h"
#include "editor/kvn_compressionprogress.h"
#include "editor/kvn_editor_shell.h"
#include "editor/kvn_editor_tab_content.h"
#include "editor/kvn_live_editor.h"
#include "foundation/config/kvn_config.h"
#include "imgui/docking/t_kvn_imgui_sizer_member_base.h"
#include "io/kvn_index_range.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_ioreceiver_widget.h"
#include "widgets/kvn_textbutton.h"

namespace {

constexpr const char* editor_section = "/windows/misc/editor";
constexpr const char* last_tab_key = "last_active_tab";
// Used when no tab was stored: position 1 is the Playlist tab.
constexpr int default_last_tab = 1;

// The labels stand in the order of the tab enum, and tab_id is not checked, so it must be 0 to 5.
// The text is untranslated; build_tab_buttons translates it.
const char* tab_label(std::int32_t tab_id) {
    static constexpr const char* labels[kvn_editor::tab_count] = {"Preload",  "Playlist", "Live Editor",
                                                                  "Keystone", "Set",      "Capture"};
    return labels[tab_id];
}

}  // namespace

kvn_editor::kvn_editor(kvn_clip_services& clip_services, kvn_editor_shell& shell, kvn_layout_memory& layout_memory)
    : kvn_filesaveable(clip_services.config(), shell.modal_dialogs(), "packed_showfile", "*.kvn",
                       wxGetTranslation("Select a Kovanta File")),
      services_(clip_services),
      shell_(shell),
      live_editor_sizer("live_linksunten", layout_memory) {
    kiosk_overlay = std::make_unique<kvn_textbutton>();
    // The Live Editor registers itself as the first panel of its group and
    // as the content of its tab.
    live_view = std::make_unique<kvn_live_editor>(clip_services, *this);
    // Made before the registry entries below, so the command children exist by the time the editor
    // can be reached by address.
    build_command_receivers();
    // The Capture tab's rows, shown while the compression thread has work.
    progress = std::make_unique<kvn_compressionprogress>(*this);
    // The tab content keeps a reference to the progress widget, so the widget has to exist first.
    capture_content = std::make_unique<kvn_compression_tab>(*progress);
    set_tab_content(capture, capture_content.get());
    shell_.editor_made(*this);
    // The registry may be null; the editor then works without its remote addresses.
    if (kvn_widgetregistry* registry = services_.registry()) {
        registry->enter_show_object("/kvn/editor", self());
        registry->enter_address_resolver("preload", kvn_wptr<kvn_address_subresolver>(this));
    }

    // Each position holds the tab id of the same number. The list must be filled before
    // build_tab_buttons and select_tab, which both index it.
    for (std::int32_t id = 0; id < tab_count; ++id) tab_list.push_back(id);
    current_tab = live_editor_tab;
    set_name("Live Editor");
    build_tab_buttons();

    kvn_config& config = services_.config();
    const int last_tab = config.get_int(editor_section, last_tab_key, default_last_tab);
    kiosk_mode = config.get_bool("/windows/misc/", "kiosk_mode", false);
    // A stored 9 is capped to 5. A negative value passes the cap but is refused by select_tab,
    // which leaves the Live Editor tab set above.
    select_tab(std::min(last_tab, tab_count - 1));
    kiosk_overlay->set_target(self(), kiosk_overlay_index);
    // In kiosk mode the Capture tab replaces the stored one just selected.
    if (kiosk_mode) select_tab(capture);
    // The parts come last because each is handed this editor, which by now has its tabs, its
    // registry entries and its current tab.
    shell_.make_set(*this);
    shell_.make_preload_bank(*this);
    shell_.make_keystone(*this);
    shell_.make_playlist(*this);
}

// The parts go in the reverse order of their making, while the Live Editor and the tab buttons
// still exist. The Live Editor is then released by hand, before the shell is told that the editor
// is going.
kvn_editor::~kvn_editor() {
    shell_.destroy_playlist(*this);
    shell_.destroy_keystone(*this);
    shell_.destroy_preload_bank(*this);
    shell_.destroy_set(*this);
    store_last_active_tab();
    live_view.reset();
    tab_buttons.clear();
    shell_.editor_going(*this);
    // The slot holds a raw pointer to capture_content, which is freed with the members after this
    // body.
    set_tab_content(capture, nullptr);
}

void kvn_editor::set_compression_work(const compression_work_map& copy) { progress->set_work(copy); }

void kvn_editor::update_compression_progress(kvn_cached_media* media, std::int32_t total, std::int32_t done) {
    progress->update_progress(media, total, done);
}

void kvn_editor::toggle_compression_suspended(kvn_cached_media& media) { shell_.toggle_compression_suspended(media); }

void kvn_editor::build_tab_buttons() {
    for (std::int32_t position = 0; position < tab_count; ++position) {
        auto button = std::make_unique<kvn_textbutton>();
        button->set_text(wxGetTranslation(tab_label(tab_list[static_cast<std::size_t>(position)])));
        // The target index carries the position: 100 for the first button, 105 for the last.
        // receive_notification subtracts the 100 again.
        button->set_target(self(), first_tab_index + position);
        tab_buttons.push_back(std::move(button));
    }
}

void kvn_editor::build_command_receivers() {
    const auto make = [this](const wxString& name, std::int32_t index) {
        auto receiver = std::make_unique<kvn_ioreceiver_widget_indexed>(command_delay_ms);
        // The child entry gets a plain pointer; the returned unique_ptr, kept in a member, owns
        // the receiver. The index comes back as the notification's id and tells run_command which
        // receiver fired.
        add_child(name, receiver.get());
        receiver->set_target(self(), index);
        return receiver;
    };
    add_receiver = make("add", add_index);
    swap_receiver = make("swap", swap_index);
    flipflop_receiver = make("flipflop", flipflop_index);
}

void kvn_editor::store_last_active_tab() const {
    services_.config().set_int(editor_section, last_tab_key, current_tab);
}

// ---- tabs ---------------------------------------------------------------

void kvn_editor::select_tab(std::int32_t index) {
    // An index outside the list changes nothing, so callers may pass unchecked values.
    if (index < 0 || index >= static_cast<std::int32_t>(tab_list.size())) return;
    // Runs over the contents of all tabs before the switch, so the tab being left keeps no
    // exclusive delivery. Selecting the current tab again releases it too.
    for (kvn_editor_tab_content* content : tab_contents) {
        if (content) content->release_exclusive_delivery();
    }
    current_tab = index;
    run_tab_activation(tab_list[static_cast<std::size_t>(index)]);
}

// Takes a tab id, not a position. The name is set before the content's activation hook runs, so
// the hook sees the new name.
void kvn_editor::run_tab_activation(std::int32_t tab_id) {
    switch (tab_id) {
        case preload: set_name(wxGetTranslation("Preloads - click to open")); break;
        case playlist: set_name(wxGetTranslation("Playlist - arrange and play preloads sequentially")); break;
        case live_editor_tab: set_name(wxGetTranslation("Live Editor")); break;
        case capture: set_name(wxGetTranslation("Capture")); break;
        default: break;  // Keystone and Set keep the name
    }
    if (kvn_editor_tab_content* content = get_tab_content(tab_id)) content->on_tab_activated();
}

// These two set the position directly: unlike select_tab they run no activation hook, release no
// exclusive delivery and leave the name as it is.
void kvn_editor::show_preload_tab() { current_tab = preload; }
void kvn_editor::show_playlist_tab() { current_tab = playlist; }

// current_tab is a position, so it is looked up in tab_list before it is compared with a tab id.
bool kvn_editor::is_playlist_tab_active() const { return tab_list[static_cast<std::size_t>(current_tab)] == playlist; }
bool kvn_editor::is_live_editor_tab_active() const {
    return tab_list[static_cast<std::size_t>(current_tab)] == live_editor_tab;
}
bool kvn_editor::is_keystone_tab_active() const { return tab_list[static_cast<std::size_t>(current_tab)] == keystone; }

std::int32_t kvn_editor::shown_tab_count() const {
    const kvn_editor_tab_content* progress = get_tab_content(capture);
    // Capture is the last tab, so a count lower by one leaves out exactly that tab.
    return progress && progress->has_content() ? tab_count : tab_count - 1;
}

void kvn_editor::set_tab_content(std::int32_t tab_id, kvn_editor_tab_content* content) {
    // A tab id outside 0 to 5 throws std::out_of_range here, whereas select_tab ignores a bad
    // index.
    tab_contents.at(static_cast<std::size_t>(tab_id)) = content;
}

kvn_editor_tab_content* kvn_editor::get_tab_content(std::int32_t tab_id) const {
    return tab_contents.at(static_cast<std::size_t>(tab_id));
}

void kvn_editor::add_imgui_sizer_member(t_kvn_imgui_sizer_member_base& member, int dock_direction, float split_ratio) {
    live_editor_sizer.add_member(member, dock_direction, split_ratio, true);
}

void kvn_editor::add_docked_panel(kvn_editor_docked_panel& panel, int dock_direction, float split_ratio) {
    add_imgui_sizer_member(panel.sizer_member(), dock_direction, split_ratio);
    // Just the address is kept, so a panel must be removed before it is destroyed.
    docked_panels.push_back(&panel);
}

void kvn_editor::remove_docked_panel(kvn_editor_docked_panel& panel) {
    live_editor_sizer.remove_member(panel.sizer_member());
    std::erase(docked_panels, &panel);
}

// ---- values and notifications --------------------------------------------

void kvn_editor::setValue(float value) {
    set_value_from(index_range_from_value(static_cast<std::int32_t>(tab_list.size()), value));
}

void kvn_editor::set_value_from(const kvn_io_event& event) {
    // Written as a negated range test so that NaN is refused too. With six tabs, 5.9 passes and is
    // cut to tab 5, while 6.0 is refused.
    if (!(event.raw_value >= 0.0f && event.raw_value < static_cast<float>(tab_list.size()))) return;
    select_tab(static_cast<std::int32_t>(event.raw_value));
    kvn_widget::setValue(event.value);
}

void kvn_editor::receive_notification(const t_widget_notification& notification) {
    // Command receivers are told apart by the notification's kind, before the ids are read as
    // buttons. Their notification also carries a value, which run_command gets as the preload
    // number.
    if (notification.kind == kvn_ioreceiver_widget::kind_value_set) {
        run_command(static_cast<std::int32_t>(notification.id), notification.value);
        return;
    }
    if (notification.kind != 1.0f) return;
    const auto index = static_cast<std::int32_t>(notification.id);
    if (index == kiosk_overlay_index) {
        run_kiosk_dialog();
    } else if (index >= first_tab_index && index <= first_tab_index + static_cast<std::int32_t>(tab_list.size())) {
        // Id 102 selects position 2; select_tab checks the position against the list once more.
        select_tab(index - first_tab_index);
    }
}
