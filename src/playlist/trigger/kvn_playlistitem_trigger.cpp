/*
 * Creates a trigger cell, writes and reads its data record as XML, restores it for undo and
 * spreads field edits over the selected cells. Choice words are held in the interface language:
 * the constructor and load_xml translate them on the way in, and store_xml turns them back into
 * English. Loading writes straight into the record, where a missing attribute keeps the current
 * value and a damaged one throws. Undo copies the record as a whole, so a new field there is
 * undone without further work but needs its own lines in store_xml and load_xml.
 */
#include "playlist/trigger/kvn_playlistitem_trigger.h"

#include <stdexcept>

#include <tinyxml.h>

#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_text_values.h"
#include "foundation/xml/kvn_xml_values.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgetkinds/sliders/kvn_parse_number_list.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {
constexpr const char* trigger_element = "PlaylistItemTrigger";
constexpr const char* trigger_class = "kvn_playlistitem_trigger";

std::vector<wxString> translated_trigger_choices(std::initializer_list<const char*> words) {
    std::vector<wxString> out;
    for (const char* word : words) out.push_back(translate(word));
    return out;
}

// "Layer 1" .. "Layer n" after the first choice.
std::vector<wxString> numbered_trigger_choices(const char* first, const char* word, std::int32_t count) {
    // The first choice takes index 0, so the list index is at once the placement value: with a
    // count of 3, index 2 is "Layer 2". A count of 0 leaves the first choice alone.
    std::vector<wxString> out{translate(first)};
    for (std::int32_t n = 1; n <= count; ++n) {
        out.push_back(translate(word) + translate(" ") + wxString::Format("%u", static_cast<unsigned>(n)));
    }
    return out;
}

// The English word of a choice held in the interface language; a word of
// no choice is written as it stands.
wxString english_trigger_choice(const wxString& held, std::initializer_list<const char*> words) {
    for (const char* word : words) {
        // The held word is compared with the current translation of each candidate, so a match
        // depends on the interface language still being the one the word was set in.
        if (held == translate(word)) return word;
    }
    return held;
}

// A number attribute that is there but holds no number marks a damaged
// element; a missing one keeps the field.
void read_trigger_int(const TiXmlElement& element, const char* name, std::int32_t& field) {
    const char* raw = element.Attribute(name);
    if (!raw) return;
    int number = 0;
    // The look-up above has already sorted out a missing attribute, so a failure here means bad
    // text. The field is assigned after this check and keeps its value when it throws.
    if (element.QueryIntAttribute(name, &number) != TIXML_SUCCESS) throw std::runtime_error("");
    field = number;
}

// Text that is no UTF-8 would come back empty: the element is damaged.
void read_trigger_text(const TiXmlElement& element, const char* name, wxString& field, bool translated_word) {
    const char* raw = element.Attribute(name);
    if (!raw) return;
    const wxString text = wxString::FromUTF8(raw);
    if (text.empty() && *raw != '\0') throw std::runtime_error("");
    field = translated_word ? translate(text) : text;
}
}  // namespace

kvn_playlistitem_trigger::kvn_playlistitem_trigger(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position) {
    ClipPlayMode = translate("oneshot");
    ClipTriggerMode = translate("manual");
    PreloadTriggerTextOrMedia = translate("media");
    play_mode_choices = translated_trigger_choices({"loop", "oneshot", "stop"});
    trigger_mode_choices = translated_trigger_choices({"default", "auto", "manual", "manual, end clip"});
    layer_choices = numbered_trigger_choices("First Free", "Layer", trigger_services().layer_count());
    track_choices = numbered_trigger_choices("Active Track", "Track", trigger_services().track_count());
    // The default preload follows the cell's cue: cue 0 gives place 1 and cue 4 gives place 5, as
    // PreloadIndex is 1-based.
    PreloadIndex = static_cast<std::int32_t>(kvn_position_cue(position)) + 1;
    Type = type_code;
    // Both guarded steps hand out self(), which needs a strong owner; a cell built without one is
    // neither registered for updates nor given an initial undo state.
    if (strong_count() > 0) {
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
    apply_kind_color();
    if (strong_count() > 0) store_undo_state(kvn_undo_mode::initial_state);
}

kvn_playlistitem_trigger::~kvn_playlistitem_trigger() = default;

kvn_trigger_services& kvn_playlistitem_trigger::trigger_services() const { return grid().playlist().services(); }

bool kvn_playlistitem_trigger::is_media_mode() const { return PreloadTriggerTextOrMedia == translate("media"); }

void kvn_playlistitem_trigger::apply_kind_color() {
    read_kind_color(trigger_element, kvn_playlistitem_color_text(34, 145, 66).utf8_str());
}

// Changes this cell alone and records no undo state. The request flag lives in the playlist's
// shared panel state, and draw_trigger_tab clears it when it opens the popup.
void kvn_playlistitem_trigger::make_subtitle() {
    set_text_or_media(translate("text"));
    grid().playlist().trigger_panel.subtitle_popup_requested = true;
}

// ---- file -------------------------------------------------------------------

void kvn_playlistitem_trigger::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element(trigger_element);
    TiXmlElement* out = &element;
    const wxString text_or_media = english_trigger_choice(PreloadTriggerTextOrMedia, {"media", "text"});
    const wxString index_text = PreloadIndexString;
    const wxString title_text = PreloadTitleTextString;
    const wxString play_mode = english_trigger_choice(ClipPlayMode, {"loop", "oneshot", "stop"});
    const wxString trigger_mode =
        english_trigger_choice(ClipTriggerMode, {"default", "auto", "manual", "manual, end clip"});
    const int index = PreloadIndex;
    const int repeat = RepeatPlayback;
    const bool clear = ClearOnEnd;
    const int delay = StartDelay;
    const int fade_in = FadeInTime;
    const int fade_out = FadeOutTime;
    const int rehearsal_in = RehearsalInTime;
    const int rehearsal_out = RehearsalOutTime;
    xml_put_string(out, {"PreloadTriggerTextOrMedia", &text_or_media});
    xml_put_int(out, {"PreloadIndex", &index});
    xml_put_string(out, {"PreloadIndexString", &index_text});
    xml_put_string(out, {"PreloadTitleTextString", &title_text});
    xml_put_string(out, {"ClipPlayMode", &play_mode});
    xml_put_string(out, {"ClipTriggerMode", &trigger_mode});
    xml_put_int(out, {"RepeatPlayback", &repeat});
    xml_put_bool(out, {"ClearOnEnd", &clear});
    xml_put_int(out, {"StartDelay", &delay});
    xml_put_int(out, {"FadeInTime", &fade_in});
    xml_put_int(out, {"FadeOutTime", &fade_out});
    xml_put_int(out, {"RehearsalInTime", &rehearsal_in});
    xml_put_int(out, {"RehearsalOutTime", &rehearsal_out});
    // Must come before the insertion: TinyXML's InsertEndChild stores a copy of the element, so
    // whatever is added to the local one afterwards would not reach the parent.
    save(element);
    parent->InsertEndChild(element);
}

void kvn_playlistitem_trigger::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    load_reported(element, trigger_class, [this](const TiXmlElement& in) {
        read_trigger_text(in, "PreloadTriggerTextOrMedia", PreloadTriggerTextOrMedia, true);
        read_trigger_int(in, "PreloadIndex", PreloadIndex);
        read_trigger_text(in, "PreloadIndexString", PreloadIndexString, false);
        read_trigger_text(in, "PreloadTitleTextString", PreloadTitleTextString, false);
        read_trigger_text(in, "ClipPlayMode", ClipPlayMode, true);
        read_trigger_text(in, "ClipTriggerMode", ClipTriggerMode, true);
        read_trigger_int(in, "RepeatPlayback", RepeatPlayback);
        // The flag passes through an integer seeded with its current state, so a missing attribute
        // changes nothing; a value other than 1, such as 2, reads as false.
        std::int32_t clear = ClearOnEnd ? 1 : 0;
        read_trigger_int(in, "ClearOnEnd", clear);
        ClearOnEnd = clear == 1;
        read_trigger_int(in, "StartDelay", StartDelay);
        read_trigger_int(in, "FadeInTime", FadeInTime);
        read_trigger_int(in, "FadeOutTime", FadeOutTime);
        read_trigger_int(in, "RehearsalInTime", RehearsalInTime);
        read_trigger_int(in, "RehearsalOutTime", RehearsalOutTime);
    });
    // A range text overrides the PreloadIndex just read, so this has to follow the reading. With
    // an empty text the stored index stands.
    if (!PreloadIndexString.empty()) PreloadIndex = parse_number_list(PreloadIndexString);
    update_label();
}

// ---- undo ---------------------------------------------------------------------

void kvn_playlistitem_trigger::push_undo_state() { store_undo_state(kvn_undo_mode::record); }

void kvn_playlistitem_trigger::store_undo_state(kvn_undo_mode mode) { store_state(self(), mode); }

t_playlistitem_trigger_undoable_state kvn_playlistitem_trigger::get_undo_state() {
    return {common_state(), static_cast<const t_playlistitem_trigger_data&>(*this)};
}

void kvn_playlistitem_trigger::set_undo_state(t_playlistitem_trigger_undoable_state state) {
    set_common_state(state.common);
    // Overwrites the whole record in one go, TriggerLayer included. That field only mirrors the
    // bank, so the placement call that follows has to push it back, with the 1-based PreloadIndex
    // turned into a 0-based place.
    static_cast<t_playlistitem_trigger_data&>(*this) = state.data;
    // A place the bank does not have is left alone: the cell is restored
    // and selected all the same.
    trigger_services().set_preload_layer_placement(PreloadIndex - 1, TriggerLayer);
    update_label();
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}

// ---- the selection --------------------------------------------------------------

template <class T>
void apply_trigger_field_to_selection(kvn_playlistcontainer& grid, T t_playlistitem_trigger_data::*field,
                                      const T& value) {
    // The cast goes sideways from the cell to its data record, so selected cells of other kinds
    // give null and keep their data, yet are still told of a change. A cell that is edited but not
    // selected is not reached here, which is why the panel writes its own field first.
    for (kvn_playlistitem* cell : grid.selected_cells()) {
        if (auto* data = dynamic_cast<t_playlistitem_trigger_data*>(cell)) data->*field = value;
        cell->on_data_changed();
    }
    // Asked once after the loop, so an edit of many cells requests a single commit.
    request_playlistitem_undo_commit(grid);
}

// The template body is visible in this file alone, so the panel code links against these
// instantiations; a field of a further type, such as float, needs its own one here.
template void apply_trigger_field_to_selection<bool>(kvn_playlistcontainer&, bool t_playlistitem_trigger_data::*,
                                                     const bool&);
template void apply_trigger_field_to_selection<std::int32_t>(kvn_playlistcontainer&,
                                                             std::int32_t t_playlistitem_trigger_data::*,
                                                             const std::int32_t&);
template void apply_trigger_field_to_selection<wxString>(kvn_playlistcontainer&,
                                                         wxString t_playlistitem_trigger_data::*, const wxString&);
