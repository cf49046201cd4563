/*
 * Runs the core of the keystone editor: set-up and teardown, the frame's update and draw, the
 * element list, OSC addresses and replies, and the recording of undo states. The create, delete
 * and duplicate commands change element_list through append_element and remove_element and then
 * record it; a direct caller of remove_element or move_element has to do the recording itself.
 * Element numbers in addresses and in the OSC reply both come from group_elements, so they follow
 * list order. The list holds weak references, so elements are compared by target pointer, and
 * keystone2_entry turns a dead entry into an exception.
 */
#include "keystone/kvn_keystone2.h"

#include <wx/msgdlg.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

#include "control/kvn_osc_reply.h"
#include "control/kvn_osc_reply_cut.h"
#include "control/kvn_parse_address_index.h"
#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "keystone/3d/kvn_keystone2element_3D.h"
#include "keystone/editor/kvn_keystone2_services.h"
#include "keystone/elements/kvn_bitmask.h"
#include "keystone/elements/kvn_bitmask_painter.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/elements/kvn_keystone_element_factory.h"
#include "keystone/grabbers/kvn_keystone2grabber.h"
#include "keystone/outputs/kvn_keystone2_output_pass.h"
#include "keystone/views/kvn_keystone2_views.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_ioreceiver_widget.h"
#include "widgets/undo/undo_group_scope.h"
#include "widgets/undo/undo_suspend_scope.h"

namespace {

constexpr std::int32_t keystone2_receiver_delay = 10;
// Depth offset that draw applies before the background, the child widgets and the views.
constexpr float keystone2_layer_step = 1e-4f;
// The constructor reads this setting into save_output_layout and the destructor writes it back, so
// a change made in between reaches the configuration only when the editor goes.
constexpr const char* keystone2_layout_section = "/windows/tessarowindowsetup2";
constexpr const char* keystone2_layout_key = "save_output_layout";

// The position in this table is the index build_receivers passes to set_target, so reordering the
// names changes which receiver reports which index.
const char* const keystone2_receiver_names[] = {"select_elements_indexed", "select_softedges_indexed",
                                                "select_grabbers_indexed", "select_blacklevel_indexed"};
// create_element_menu compares against translations of these same words, so a label changed here
// must be changed there too or its menu entry creates nothing.
const char* const keystone2_menu_labels[] = {"Keystone",   "Keystone 3D", "Softedge",
                                             "Blacklevel", "DMX Grabber", "Art-Net Grabber"};

// For loops that cannot go on without the element: a reference whose target is gone throws here.
// Code that tolerates a dead entry calls target() itself, as osc_append_reply does for the
// selection.
kvn_keystone2element& keystone2_entry(const kvn_wptr<kvn_keystone2element>& entry) {
    kvn_keystone2element* element = entry.target();
    if (!element) throw std::runtime_error("Null pointer");
    return *element;
}

// Room a group reply leaves for the groups that may follow it: three groups
// of two integers and two cut strings ("..."), with their type tags.
constexpr std::size_t keystone2_reply_room_after = 3 * (4 + 4 + 4 + 4 + 4);
// Room the selected name leaves for the group's count and its cut list.
constexpr std::size_t keystone2_reply_this_group_rest = 4 + 4 + 4;

// The conversion can yield a null pointer when the text does not fit the current locale's
// encoding. Building a std::string from null is undefined, so such a name becomes an empty string.
std::string keystone2_reply_text(const wxString& text) {
    const wxCharBuffer converted = text.mb_str();
    return converted.data() ? std::string(converted.data()) : std::string();
}

}  // namespace

// The order matters: the painter takes a reference to the bitmask, so the bitmask is made first,
// and the first grid comes last, when the bitmask, output pass and receivers exist.
kvn_keystone2::kvn_keystone2(kvn_keystone2_services& services)
    : kvn_filesaveable(services.config(), services.dialogs(), "keystone2", "*.kvnkeystone2",
                       translate("Select a Keystone File")),
      services_(services) {
    set_x2(30.0f);
    set_y2(31.0f);
    for (const char* label : keystone2_menu_labels) menu_labels.push_back(translate(label));
    bitmask_ = std::make_unique<kvn_bitmask>(*this);
    bitmask_painter_ = std::make_unique<kvn_bitmask_painter>(*bitmask_, services_.config());
    output_pass_ = std::make_unique<kvn_keystone2_output_pass>(services_.config());
    save_output_layout = services_.config().get_bool(keystone2_layout_section, keystone2_layout_key, false);
    build_receivers();
    // Without a widget registry this step is left out and the construction goes on.
    if (auto* widgets = services_.widget_registry()) widgets->add_updating_widget(kvn_wptr<kvn_widget>(this));
    create_grid(1, 1, false, false);
}

kvn_config& kvn_keystone2::config() { return services_.config(); }

kvn_widgetregistry* kvn_keystone2::widget_registry() { return services_.widget_registry(); }

// Teardown runs from users to what they use. The weak lists and the views go first, then the
// painter before the bitmask it refers to. The registry is cleared here rather than by member
// destruction, because elements were made with a reference to this editor and so still find it
// whole while they are destroyed.
kvn_keystone2::~kvn_keystone2() {
    services_.config().set_bool(keystone2_layout_section, keystone2_layout_key, save_output_layout);
    element_list.clear();
    selection_list.clear();
    hovered_element = {};
    views_.reset();
    bitmask_painter_.reset();
    bitmask_.reset();
    registry.clear();
    pivots_.empty();
    output_pass_.reset();
}

// The receivers vector owns the four widgets; add_child gets the raw pointer before ownership
// moves into the vector. The index given to set_target stays below index_mapping_view, which lets
// receive_notification tell receivers from views.
void kvn_keystone2::build_receivers() {
    for (std::int32_t index = 0; index < 4; ++index) {
        auto receiver = std::make_unique<kvn_ioreceiver_widget_indexed>(keystone2_receiver_delay);
        add_child(keystone2_receiver_names[index], receiver.get());
        receiver->set_target(kvn_wptr<kvn_widget>(this), index);
        receivers.push_back(std::move(receiver));
    }
}

// ---- widget operations --------------------------------------------------------------

void kvn_keystone2::update() {
    if (unlisted_elements_release_pending) release_unlisted_elements();
    // By index: an element may change the list while it prepares.
    for (std::size_t index = 0; index < element_list.size(); ++index) {
        // The size is read again on each turn, so an element appended during the loop is still
        // prepared in this frame.
        keystone2_entry(element_list[index]).before_draw_and_render();
    }
    kvn_widget::update();
}

void kvn_keystone2::draw() {
    // The scope object lives until draw returns, so the depth shift below covers the child widgets
    // and the views alike.
    const gl_matrix_scope editor_matrix;
    translate_matrix(0.0f, 0.0f, keystone2_layer_step);
    set_color(kvn_color{0.0f, 0.0f, 0.0f, 1.0f});
    kvn_widget::draw();
    views().draw();
}

// Calling this creates the views if there are none. Code that must not trigger that, such as the
// event forwarding, tests views_ directly.
kvn_keystone2_views& kvn_keystone2::views() {
    if (!views_) views_ = std::make_unique<kvn_keystone2_views>(*this);
    return *views_;
}

void kvn_keystone2::receive_notification(const t_widget_notification& notification) {
    // From the views: a drag rectangle that ended selects, a moved split is
    // clamped. The indexed receivers select nothing; the rest is ignored.
    const auto sender = static_cast<std::int32_t>(notification.id);
    if (sender != index_mapping_view && sender != index_uv_view) return;
    const auto kind = static_cast<std::int32_t>(notification.kind);
    // Kinds are compared as integers because the two view kinds are constants of this class, while
    // the resize kinds belong to t_widget_notification.
    if (kind == view_released || kind == view_drag_rect_ended) {
        box_select();
    } else if (kind == static_cast<std::int32_t>(t_widget_notification::kind_resized) ||
               kind == static_cast<std::int32_t>(t_widget_notification::kind_resize_released)) {
        views().apply_split();
    }
}

// Events and panning before the first draw have no view to reach.
void kvn_keystone2::forward_key_event(const kvn_wxkeyevent& event) {
    if (views_) views_->forward_key_event(event);
}

void kvn_keystone2::forward_mouse_event(const wxMouseEvent& event) {
    if (views_) views_->forward_mouse_event(event);
}

// Before the views exist nothing can pan, so the answer is true and is_current_element depends on
// the hovered element alone.
bool kvn_keystone2::no_view_is_panning() const { return !views_ || views_->no_view_is_panning(); }

void kvn_keystone2::box_select() { views().box_select(); }

// The selection is gathered once into a set of addresses, with dead references left out, and then
// shared by the four groups. The order of the group names is the order of values in the reply, so
// receivers depend on it.
void kvn_keystone2::osc_append_reply(kvn_osc_reply& reply) {
    std::set<const kvn_keystone2element*> selected;
    for (const kvn_wptr<kvn_keystone2element>& entry : selection_list) {
        if (const kvn_keystone2element* element = entry.target()) selected.insert(element);
    }
    for (const char* group : {"Element", "Softedge", "Grabber", "Black"}) {
        append_group_reply(group_elements(group), selected, reply);
    }
}

// Appends the number of the last selected element (counted from 1, or -1 for none), its name, the
// group's size and the list of names. With elements A, B and C of which A and C are selected, this
// gives 3, "C", 3 and the names of all three, as far as they fit.
void kvn_keystone2::append_group_reply(const std::vector<kvn_wptr<kvn_keystone2element>>& group,
                                       const std::set<const kvn_keystone2element*>& selected, kvn_osc_reply& reply) {
    std::int32_t last_selected = -1;
    wxString last_name;
    std::vector<std::string> names;
    for (std::size_t index = 0; index < group.size(); ++index) {
        const kvn_keystone2element& element = keystone2_entry(group[index]);
        if (selected.contains(&element)) {
            // Later matches overwrite earlier ones, so of several selected elements the last in
            // list order is reported.
            last_selected = static_cast<std::int32_t>(index + 1);
            last_name = element.keystone_element_name;
        }
        names.push_back(keystone2_reply_text(element.keystone_element_name));
    }
    // Many or long names would overflow the reply's packet: both texts are
    // cut to the room left (each string's type tag may take four more bytes).
    reply.append_int32(last_selected);
    // The room is worked out from the packet as it stands plus 4 bytes for this string's type tag,
    // 12 for the rest of this group and 60 for three more groups. A packet of 200 bytes is thus
    // counted as 276 before the name is cut.
    reply.append_string(osc_reply_cut_text(
        keystone2_reply_text(last_name),
        osc_reply_room_left(reply.packet_size() + 4 + keystone2_reply_this_group_rest + keystone2_reply_room_after)));
    reply.append_int32(static_cast<std::int32_t>(group.size()));
    // The name and count are now part of packet_size, so only 4 bytes for the tag and the 60 for
    // later groups are added. The 60 are kept free for the last group as well, since this method
    // does not know its place in the reply.
    reply.append_string(
        osc_reply_cut_list(names, osc_reply_room_left(reply.packet_size() + 4 + keystone2_reply_room_after)));
}

// ---- addresses ------------------------------------------------------------------------

wxString kvn_keystone2::kind_group_of(const wxString& label) { return label.BeforeFirst(' '); }

// The position in the result plus one is the element's number in addresses and replies. Numbers
// therefore shift when an element before it in the group is removed or moved. A label without a
// blank is compared whole.
std::vector<kvn_wptr<kvn_keystone2element>> kvn_keystone2::group_elements(const wxString& group) const {
    // Group names are address keywords: any case.
    std::vector<kvn_wptr<kvn_keystone2element>> members;
    for (const kvn_wptr<kvn_keystone2element>& entry : element_list) {
        if (kind_group_of(keystone2_entry(entry).get_type_label()).IsSameAs(group, false)) members.push_back(entry);
    }
    return members;
}

// A fully numeric token picks by position, and otherwise only the keyword "active" is accepted.
// The result is null for a miss, and also for a numbered entry whose element is gone.
kvn_keystone2element* kvn_keystone2::resolve_element(const wxString& group, const wxString& which) const {
    long number = 0;
    // ToLong succeeds only when the whole token is a number, so "2x" falls through to the keyword
    // test and ends as a miss.
    if (which.ToLong(&number, 10)) {
        const std::vector<kvn_wptr<kvn_keystone2element>> members = group_elements(group);
        // Tested before the subtraction below, as 0 would otherwise become an index far past the
        // end. In a group of three, 1 to 3 resolve while 0 and 4 do not.
        if (number < 1 || static_cast<std::size_t>(number) > members.size()) return nullptr;
        return members[static_cast<std::size_t>(number - 1)].target();
    }
    if (!is_address_keyword(which, "active")) return nullptr;
    for (const kvn_wptr<kvn_keystone2element>& entry : element_list) {
        kvn_keystone2element& element = keystone2_entry(entry);
        const wxString label = element.get_type_label();
        const bool may_be_active = label == "Element" || label == "Softedge" || label.Contains("Grabber");
        // The first selected element in list order wins, whereas the OSC reply reports the last
        // one.
        if (label.IsSameAs(group, false) && may_be_active && kvn_pivot::is_selected(&element)) return &element;
    }
    return nullptr;
}

// Takes tokens from left to right and stops at the first level that runs out: no token gives the
// editor, one gives a child, two give an element, and a third gives a child of that element or
// starts a pivot address.
kvn_wptr<kvn_widget> kvn_keystone2::resolve_address(wxStringTokenizer& tokens, std::size_t /*token_count*/) {
    if (!tokens.HasMoreTokens()) return kvn_wptr<kvn_widget>(this);
    const wxString group = tokens.GetNextToken();
    if (!tokens.HasMoreTokens()) return get_child(group);
    const wxString which = tokens.GetNextToken();
    kvn_keystone2element* element = resolve_element(group, which);
    if (!element) return {};
    if (!tokens.HasMoreTokens()) return kvn_wptr<kvn_widget>(element);
    const wxString part = tokens.GetNextToken();
    if (!is_address_keyword(part, "pivot")) return element->get_child(part);
    // The element reads its pivot's position from the same tokenizer, so whatever is left
    // afterwards belongs to the pivot. A failed lookup returns at the next line, before the empty
    // reference could be used.
    kvn_wptr<kvn_widget> pivot = element->resolve_address(tokens);
    if (!pivot || !tokens.HasMoreTokens()) return pivot;
    return pivot->get_child(tokens.GetNextToken());
}

// ---- what the elements ask -----------------------------------------------------------

bool kvn_keystone2::is_current_element(const kvn_keystone2element& element) const {
    // A view that pans takes the mouse from the elements under it.
    return is_hovered_element(element) && no_view_is_panning();
}

bool kvn_keystone2::has_element(const kvn_keystone2element& element) const {
    return std::any_of(element_list.begin(), element_list.end(),
                       [&element](const kvn_wptr<kvn_keystone2element>& entry) { return entry.target() == &element; });
}

// The registry keeps the new element alive, so the weak reference returned stays usable although
// the element is in no list yet.
kvn_wptr<kvn_keystone2element> kvn_keystone2::create_default_element() {
    kvn_keystone2element& made = make_element<kvn_keystone2element>(
        *this, t_kvn_keystone2element_base::rect4{-0.5f, -0.5f, 0.5f, 0.5f},
        t_kvn_keystone2element_base::rect4{0.0f, 0.0f, 1.0f, 1.0f}, 2, 10, kvn_keystone2element::type_plain);
    return kvn_wptr<kvn_keystone2element>(&made);
}

// The can_be_deleted test is made here only; delete_element and remove_element take out whatever
// they are given.
void kvn_keystone2::request_delete(kvn_keystone2element& element) {
    if (!element.can_be_deleted()) return;
    delete_element(kvn_wptr<kvn_keystone2element>(&element));
}

void kvn_keystone2::handle_mouseevent(const wxMouseEvent& event) { forward_mouse_event(event); }

kvn_keystone_preload_link& kvn_keystone2::preloads() { return services_.preloads(); }

std::int32_t kvn_keystone2::track_count() const { return services_.track_count(); }

std::int32_t kvn_keystone2::layer_count() const { return services_.layer_count(); }

kvn_keystone_content_sources* kvn_keystone2::content_sources() { return services_.content_sources(); }

kvn_keystone_dmx_output* kvn_keystone2::dmx_output() { return services_.dmx_output(); }

bool kvn_keystone2::is_keystone_tab_active() { return services_.is_keystone_tab_active(); }

std::pair<int, int> kvn_keystone2::render_size() { return services_.render_size(); }

// ---- the element list ------------------------------------------------------------------

void kvn_keystone2::create_element_menu(const wxString& label) {
    // The kinds made in their default geometry by the element factory,
    // under the names they are stored as; the kinds not built yet make
    // nothing.
    // A new grabber keeps its element pivot at (0.4, 0.4).
    static const std::pair<const char*, const char*> factory_kinds[] = {{"Softedge", "Keystone2ElementSoftedge"},
                                                                        {"Blacklevel", "Keystone2ElementBlacklevel"},
                                                                        {"DMX Grabber", "Keystone2Grabber_DMX"},
                                                                        {"Art-Net Grabber", "Keystone2Grabber_ARTNET"}};
    // The menu hands over translated labels, so the comparison is made against translations and
    // not against the English words.
    if (label == translate("Keystone")) {
        append_element(create_default_element());
    } else if (label == translate("Keystone 3D")) {
        // A stored monitor that is gone makes no element.
        try {
            kvn_keystone2element_3D& made = kvn_keystone2element_3D::create_for_default_monitor(
                registry, *this, services_.display_targets(), &services_.dialogs());
            append_element(kvn_wptr<kvn_keystone2element>(&made));
        } catch (const std::exception& failure) {
            // The failure ends here, so control still reaches the undo recording at the end of the
            // method.
            KVN_ERROR(wxString::FromUTF8(failure.what()));
        }
    } else {
        for (const auto& [kind_label, stored_name] : factory_kinds) {
            // The factory is asked first whether it can make the kind, so a menu entry it does not
            // support is passed over without a create call.
            if (label != translate(kind_label) || !element_factory().can_make(stored_name)) continue;
            const kvn_wptr<kvn_keystone2element> made = element_factory().create(stored_name);
            kvn_keystone2element* element = made.target();
            if (!element) continue;
            if (auto* grabber = dynamic_cast<kvn_keystone2grabber*>(element)) {
                // A grabber whose set-up returns false is not appended, so it never shows up in
                // the list.
                if (!grabber->setup_new()) continue;
                grabber->set_position_xy(0.4f, 0.4f);
            }
            append_element(made);
        }
    }
    store_undo_state(0);
}

// Recording just the list is enough: the removed element lives on in the registry, so an earlier
// list state can refer to it again.
void kvn_keystone2::delete_element(const kvn_wptr<kvn_keystone2element>& element) {
    remove_element(element);
    push_undo_state(0);
}

// The hook runs while the element is still listed. Entries are matched by target, so an empty
// reference takes out every entry whose element is gone. The selection is emptied even when
// nothing matched.
void kvn_keystone2::remove_element(const kvn_wptr<kvn_keystone2element>& element) {
    if (kvn_keystone2element* target = element.target()) target->idle_hook();
    std::erase_if(element_list, [&element](const kvn_wptr<kvn_keystone2element>& entry) {
        return entry.target() == element.target();
    });
    selection_list.clear();
    selection_list.cursor = 0;
}

// A copy of the front entry is passed because remove_element compares against its argument while
// erasing, and a reference into the list would change as entries shift. The copy matches at least
// its own entry, dead or not, so each round shortens the list and the loop ends.
void kvn_keystone2::clear_elements() {
    while (!element_list.empty()) remove_element(kvn_wptr<kvn_keystone2element>(element_list.front()));
}

void kvn_keystone2::duplicate_selected_elements() {
    // The selection is fetched afresh from the pivots and replaces the editor's own copy, which
    // may be out of date.
    selection_list = kvn_selectablepivot<kvn_keystone2element>::get_all_selected();
    if (selection_list.empty()) {
        services_.dialogs().show_message_box(nullptr, translate("M001: No element selected"), translate("Message"),
                                             wxOK | wxCENTRE, wxDefaultPosition);
        return;
    }
    if (keystone2_entry(selection_list.front()).get_type_label() == "Bitmask") {
        services_.dialogs().show_message_box(nullptr, translate("M003: cannot duplicate bitmask"), translate("Message"),
                                             wxOK | wxCENTRE, wxDefaultPosition);
        return;
    }
    std::vector<kvn_wptr<kvn_keystone2element>> copies;
    // Loops over a copy of the selection, so a change to selection_list while an element
    // duplicates itself cannot invalidate the iteration.
    for (const kvn_wptr<kvn_keystone2element>& entry : kvn_keystone_element_list(selection_list)) {
        kvn_wptr<kvn_keystone2element> copy;
        try {
            // The suspension covers only the duplication and ends with the try block, so the
            // copy's own first state can be stored further down.
            const undo_suspend_scope suspended;
            copy = keystone2_entry(entry).duplicate();
        } catch (const std::exception& failure) {
            KVN_ERROR(wxString::FromUTF8(failure.what()));
            // One element that fails does not stop the others; it is simply missing from the
            // copies.
            continue;
        }
        if (kvn_keystone2element* made = copy.target()) {
            made->store_undo_state(false);
            copies.push_back(copy);
        }
    }
    // From here the copies are the selection in place of their originals. If every duplication
    // failed, the selection ends up empty.
    selection_list = copies;
    kvn_selectablepivot<kvn_keystone2element>::select_list(copies);
    for (const kvn_wptr<kvn_keystone2element>& copy : copies) append_element(copy);
    // The list is recorded once after all copies are appended, not once per copy.
    push_undo_state(0);
}

// Nothing changes when either element is not in the list or both are the same. No undo state is
// recorded here.
void kvn_keystone2::move_element(const kvn_wptr<kvn_keystone2element>& element,
                                 const kvn_wptr<kvn_keystone2element>& other) {
    const auto same = [](const kvn_wptr<kvn_keystone2element>& target) {
        return [&target](const kvn_wptr<kvn_keystone2element>& entry) { return entry.target() == target.target(); };
    };
    const auto from = std::find_if(element_list.begin(), element_list.end(), same(element));
    const auto to = std::find_if(element_list.begin(), element_list.end(), same(other));
    if (from == element_list.end() || to == element_list.end() || from == to) return;
    if (from < to) {
        // Moving towards the end shifts the entries between one place forward. In A B C D, moving
        // A to C's place gives B C A D.
        std::rotate(from, from + 1, to + 1);
    } else {
        // Moving towards the front shifts the entries between one place back. In A B C D, moving D
        // to B's place gives A D B C.
        std::rotate(to, from, from + 1);
    }
}

// Compares targets, so an empty reference counts as lacking unless the list itself holds an entry
// whose element is gone.
bool kvn_keystone2::lacks_element(const kvn_wptr<kvn_keystone2element>& element) const {
    return std::none_of(
        element_list.begin(), element_list.end(),
        [&element](const kvn_wptr<kvn_keystone2element>& entry) { return entry.target() == element.target(); });
}

kvn_wptr<kvn_keystone2element> kvn_keystone2::find_element_by_name(const wxString& text) const {
    for (const kvn_wptr<kvn_keystone2element>& entry : element_list) {
        if (keystone2_entry(entry).keystone_element_name == text) return entry;
    }
    return {};
}

// The list is drawn from its first entry on, so these names start with the element drawn last.
// Because of the reversal and the type filter, a position in the result is not a position in
// element_list.
std::vector<wxString> kvn_keystone2::list_warp_element_names() const {
    std::vector<wxString> names;
    for (auto entry = element_list.rbegin(); entry != element_list.rend(); ++entry) {
        const kvn_keystone2element& element = keystone2_entry(*entry);
        if (element.get_type() == kvn_keystone2element::type_plain) names.push_back(element.keystone_element_name);
    }
    return names;
}

// ---- undo ---------------------------------------------------------------------------------

void kvn_keystone2::store_undo_state(std::int32_t force) {
    // The group spans the whole method, so the list, the mask and all elements are recorded
    // together and not as separate steps.
    const undo_group_scope group(undo_step::needs_every_object);
    push_undo_state(force);
    bitmask_->store_undo_state(force);
    for (const kvn_wptr<kvn_keystone2element>& entry : kvn_keystone_element_list(element_list)) {
        // Elements know only forced or not forced, so both 1 and 2 become true here.
        keystone2_entry(entry).store_undo_state(force != 0);
    }
}

void kvn_keystone2::on_tab_activated() {
    kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>::grab();
    store_undo_state(0);
}

void kvn_keystone2::reset_elements() {
    {
        // The inner block ends the suspension before store_undo_state runs; the replaced grid is
        // then recorded as one state, without the steps that built it.
        const undo_suspend_scope suspended;
        create_grid(1, 1, false, false);
    }
    store_undo_state(0);
}
