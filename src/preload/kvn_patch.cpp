/*
 * Keeps a patch as an XML element together with the widgets that show and edit its settings. The
 * widgets hold the current settings, which reach the element when write_settings runs, while the
 * tracks and their clips live in the element itself. Loading copies the source, turns media names
 * into full paths and then fills the widgets; storing writes the widgets back and inserts a copy
 * with relative names into the set. The title also carries the load index as a suffix, and a plain
 * number as title follows the patch's position. The owning set supplies the configuration, the
 * track manager and the path conversions.
 */
#include "preload/kvn_patch.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

#include "clips/kvn_stored_media_name.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_text_values.h"
#include "foundation/xml/kvn_xml_values.h"
#include "media/textures/kvn_texture_pool.h"
#include "preload/kvn_set.h"
#include "preload/kvn_set_services.h"
#include "widgets/skin/kvn_skin_atlas.h"

namespace {

// Both names are part of the file format: store_xml finds the set to write into by the second one.
const char* const patch_element_name = "KovantaPatch_V2_0";
const char* const set_element_name = "KovantaSet_V2_0";

// Shared by all patches' playout combos while any patch lives.
kvn_combo::choice_list& shared_playout_list() {
    static kvn_combo::choice_list list;
    return list;
}

// Optional "+" or "-", then only digits (none at all included).
bool patch_title_reads_as_number(const wxString& text) {
    std::size_t start = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) start = 1;
    for (std::size_t i = start; i < text.length(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// Renames the media of the clips stored in one "Track" element.
void patch_rename_track_media(TiXmlElement& track, const std::function<wxString(const wxString&)>& rename) {
    for (TiXmlElement* clip = track.FirstChildElement("Clip"); clip; clip = clip->NextSiblingElement("Clip")) {
        const char* movie = clip->Attribute("movie");
        if (!movie || !*movie) continue;
        const wxString stored = wxString::FromUTF8(movie);
        const wxString renamed = rename(stored);
        // A name that comes back unchanged leaves its attribute untouched.
        if (renamed != stored) clip->SetAttribute("movie", renamed.utf8_string().c_str());
    }
}

// While a patch lives its clips name their media in full, so that the
// files stay the same whatever folder the show is saved into next; a
// name that names no file stays as stored.
void patch_resolve_track_media(TiXmlElement& track, kvn_set_services& services) {
    patch_rename_track_media(track, [&services](const wxString& stored) {
        return stored_media_name_is_absolute(stored) ? stored : services.project_resolved_path(stored);
    });
}

// In a file the names of files below the show's folder stand relative to
// it; any other name stays as it is.
void patch_relate_track_media(TiXmlElement& track, kvn_set_services& services) {
    patch_rename_track_media(track, [&services](const wxString& full) {
        return stored_media_name_is_absolute(full) ? services.project_relative_path(full) : full;
    });
}

}  // namespace

kvn_patch::kvn_patch(kvn_set& owner)
    : element(std::make_unique<TiXmlElement>(patch_element_name)),
      sequel_switch(kvn_skin_elements::choice),
      owner_set(owner) {
    const float s = get_dpi_scale();
    small_rect = kvn_rect(0.0f, 0.0f, 150.0f * s, 150.0f * s);
    large_rect = kvn_rect(0.0f, 0.0f, 200.0f * s, 200.0f * s);
    current_rect = small_rect;
    // The first living patch builds the list with translated labels. This has to come before
    // build_children, which hands the list to the playout combo.
    if (live_count() == 1) {
        auto list = std::make_shared<wxArrayString>();
        for (const char* text : {"active", "1", "2", "3", "4"}) list->Add(translate(text));
        shared_playout_list() = std::move(list);
    }
    build_children();
    // Comes after build_children, where the control gets its range.
    set_fade_in_time(owner_set.get_services().config().get(kvn_settings::windows_misc_track_default_fadein));
    set_name(translate("Patch - drag to track or layermanager"));
}

// Gives every child widget its name, and this patch as its target. The names of the setting
// widgets equal the attribute names in write_settings. Called once, from the constructor.
void kvn_patch::build_children() {
    const kvn_wptr<kvn_widget> me = self();
    play_button.set_always_play_symbol(true);
    struct patch_button_child {
        kvn_widget* widget;
        const char* name;
        int index;
    };
    const patch_button_child buttons[] = {{&play_button, "playbutton", index_play},
                                          {&pause_button, "pausebutton", index_pause},
                                          {&stop_button, "stopbutton", index_stop},
                                          {&delete_button, "deletebutton", index_delete},
                                          {&minimize_button, "minimizebutton", index_minimize}};
    for (const patch_button_child& button : buttons) {
        add_child(button.name, button.widget);
        // The index is what tells the buttons apart, as they all share this patch as their target.
        button.widget->set_target(me, button.index);
    }

    // The list is kept as a member besides being given to the combo: get_fade_mode and
    // set_fade_mode look at it to learn whether the combo can hold a mode at all.
    wipe_modes = std::make_shared<wxArrayString>(wipe_mode_list());
    wipe_mode_combo.set_choices(wipe_modes);
    wipe_mode_combo.set_visible_rows(static_cast<std::int32_t>(wipe_modes->size()));
    playout_combo.set_choices(shared_playout_list());
    playout_combo.set_visible_rows(static_cast<std::int32_t>(playout_list().size()));
    add_child("fade_in_mode", &wipe_mode_combo);
    add_child("playout_track", &playout_combo);
    add_child("keep_running", &sequel_switch);
    for (kvn_widget* setting : {static_cast<kvn_widget*>(&wipe_mode_combo), static_cast<kvn_widget*>(&playout_combo),
                                static_cast<kvn_widget*>(&sequel_switch), static_cast<kvn_widget*>(&fade_in_control)})
        setting->set_target(me, no_index);

    add_child("title", &title_button);
    title_button.set_target(me, index_title);

    fade_in_control.set_range(0, max_fade_in_time, 250);
    fade_in_control.set_caption(translate("FadeIn "));
    add_child("fade_in_time", &fade_in_control);

    load_index_control.set_range(0, max_load_index, 1);
    load_index_control.set_caption(translate("DMX Trigger") + " ");
    load_index_control.set_step_labels();
    add_child("load_patch_indexed", &load_index_control);
    load_index_control.set_target(me, index_load_index);
}

kvn_patch::~kvn_patch() {
    release_pooled_texture(picture);
    // This patch is still counted here, so 1 means the last one is going. The next first patch
    // then builds the list afresh.
    if (live_count() == 1) shared_playout_list().reset();
}

const wxArrayString& kvn_patch::playout_list() {
    // Gives the returned reference something to point to while no patch lives.
    static const wxArrayString none;
    const kvn_combo::choice_list& list = shared_playout_list();
    return list ? *list : none;
}

wxArrayString kvn_patch::wipe_mode_list() const {
    const kvn_trackmanager* manager = owner_set.get_services().track_manager();
    // Without a track manager the list is empty, and the fade mode is then kept as plain text.
    return manager ? manager->get_wipe_mode_names() : wxArrayString();
}

// ---- settings --------------------------------------------------------------

wxString kvn_patch::get_fade_mode() const {
    // With no wipe modes to choose from, the mode is the remembered text, so a patch that is
    // loaded and stored again keeps it.
    return wipe_modes->empty() ? unlisted_fade_mode : wipe_mode_combo.get_text();
}

void kvn_patch::set_fade_mode(const wxString& text) {
    if (wipe_modes->empty()) {
        unlisted_fade_mode = text;
        return;
    }
    for (std::size_t i = 0; i < wipe_modes->size(); ++i) {
        // Case does not matter. A name that is not in the list leaves the selection as it was.
        if ((*wipe_modes)[i].CmpNoCase(text) == 0) {
            wipe_mode_combo.set_selection(static_cast<std::int32_t>(i));
            return;
        }
    }
}

void kvn_patch::set_fade_in_time(int ms) { fade_in_control.set_value(ms); }

void kvn_patch::set_load_index(int index) {
    // The flag is true just while set_value runs, which marks the change as coming from this call
    // and not from the control.
    setting_load_index = true;
    load_index_control.set_value(index);
    setting_load_index = false;
}

void kvn_patch::set_index(int i) {
    position = i;
    long number = 0;
    const wxString title = get_title();
    // An empty or purely numeric title follows the position: index 4 gives "5". Titles such as
    // "Intro", "#7" or "3/2" do not parse as a number and stay. Empty needs its own test because
    // ToLong fails on it.
    if (title.empty() || title.ToLong(&number, 10)) set_title(wxString::Format("%d", i + 1));
}

wxString kvn_patch::get_playout_text() const { return playout_combo.get_text(); }

void kvn_patch::set_playout_text(const wxString& text) { playout_combo.set_selection_by_text(text); }

kvn_wptr<kvn_track> kvn_patch::get_playout_track() const {
    const kvn_trackmanager* manager = owner_set.get_services().track_manager();
    if (!manager) return {};
    const wxString text = get_playout_text();
    if (text == translate("active")) return manager->get_active_track();
    long number = 0;
    // Rejecting numbers below 1 keeps the subtraction below from wrapping. The text counts from 1
    // and tracks from 0, so "2" asks for track 1.
    if (!text.ToLong(&number, 10) || number < 1) return {};
    return manager->get_track(static_cast<unsigned>(number - 1));
}

// The position is a sum of float steps, hence the tolerance instead of an exact comparison.
bool kvn_patch::is_maximized() const { return std::abs(maximize_position - 1.0f) < 1e-4f; }

void kvn_patch::copy_settings_from(const kvn_patch& other) {
    set_title(other.get_title());
    wipe_mode_combo.set_selection(other.get_fade_mode_index());
    // The fade mode is copied both as the combo's selection and as text, so it carries over with
    // or without a list of wipe modes.
    unlisted_fade_mode = other.unlisted_fade_mode;
    sequel_switch.setValue(other.sequel_switch.get_value());
    set_fade_in_time(other.get_fade_in_time());
    set_load_index(other.get_load_index());
}

// ---- title rules -------------------------------------------------------------

void kvn_patch::apply_title_suffix() {
    // The old suffix is cut off first, so repeated calls do not pile up: "Intro/3" with load index
    // 5 becomes "Intro/5", and with index 0 just "Intro".
    wxString title = get_title().BeforeFirst('/');
    const int load_index = get_load_index();
    if (load_index > 0) title += wxString::Format("/%d", load_index);
    set_title(title);
}

void kvn_patch::protect_numeric_title() {
    // Without the "#" a typed number would be replaced by set_index when the patch moves. "12"
    // becomes "#12" and an empty title "#"; a second call changes nothing, as "#12" no longer
    // reads as a number.
    if (patch_title_reads_as_number(get_title())) set_title("#" + get_title());
}

// Takes the load index suffix off for editing, so "Intro/5" is edited as "Intro". end_title_edit
// must follow to put it back.
void kvn_patch::begin_title_edit() {
    const wxString title = get_title();
    if (title.Find('/') != wxNOT_FOUND) set_title(title.BeforeLast('/'));
    title_display_mode = false;
    title_focus_pending = true;
}

void kvn_patch::end_title_edit(const wxString* entered) {
    if (entered) set_title(*entered);
    // Must run before the suffix is added. "12" with load index 5 becomes "#12" and then "#12/5";
    // the other way round "12/5" would not read as a number and would miss its "#".
    protect_numeric_title();
    apply_title_suffix();
    title_display_mode = true;
}

// ---- maximize ----------------------------------------------------------------

void kvn_patch::toggle_maximize() {
    // Acts just at either end of the movement; a call while the patch is between the two sizes
    // changes nothing.
    if (std::abs(maximize_position) < 1e-4f)
        maximize_direction = 1.0f;
    else if (is_maximized())
        maximize_direction = -1.0f;
}

kvn_rect kvn_patch::step_maximize() {
    const float before = maximize_position;
    maximize_position += maximize_step * maximize_direction;
    // Landing exactly on 0 or 1 does not stop the movement yet; the next step overshoots, is
    // clamped back and clears the direction.
    if (maximize_position < 0.0f || maximize_position > 1.0f) {
        maximize_direction = 0.0f;
        maximize_position = std::clamp(maximize_position, 0.0f, 1.0f);
    }
    // Blends with the position from before this step, so the final size appears one call after the
    // end is reached. Unscaled, a position of 0.5 gives 150 * 0.5 + 200 * 0.5 = 175.
    current_rect = kvn_rect(small_rect.x1 * (1.0f - before) + large_rect.x1 * before,
                            small_rect.y1 * (1.0f - before) + large_rect.y1 * before,
                            small_rect.x2 * (1.0f - before) + large_rect.x2 * before,
                            small_rect.y2 * (1.0f - before) + large_rect.y2 * before);
    return current_rect;
}

// ---- the element ---------------------------------------------------------------

void kvn_patch::write_settings() {
    TiXmlElement* e = element.get();
    const wxString title_text = get_title();
    xml_put_string(e, {"title", &title_text});
    const int keep_running = is_sequel() ? 1 : 0;
    xml_put_int(e, {"keep_running", &keep_running});
    const int fade_in_time = get_fade_in_time();
    xml_put_int(e, {"fade_in_time", &fade_in_time});
    const wxString fade_mode = get_fade_mode();
    // The mode and the playout choice are stored untranslated and read back through the
    // translating counterpart in read_settings, so the file does not depend on the interface
    // language.
    xml_put_untranslated_string(e, {"fade_in_mode", &fade_mode});
    const wxString playout = get_playout_text();
    xml_put_untranslated_string(e, {"playout_track", &playout});
    const int load_index = get_load_index();
    xml_put_int(e, {"load_patch_indexed", &load_index});
    xml_put_bool(e, {"force_use_patch_fade_mode", &force_fade_mode});
    if (is_maximized()) {
        const int one = 1;
        xml_put_int(e, {"is_max", &one});
    } else {
        // The element lives on between stores, so an "is_max" from an earlier load or store would
        // otherwise remain.
        e->RemoveAttribute("is_max");
    }
}

void kvn_patch::read_settings(const TiXmlElement& source) {
    // The XML helpers take a non-const pointer; here they are used just for reading.
    auto* e = const_cast<TiXmlElement*>(&source);
    wxString title = get_title();
    xml_get_string(e, {"title", &title});
    set_title(title);
    // The local starts as false, not as the current setting, so the attribute is looked for first;
    // otherwise a source without it would switch the setting off. The fade mode and playout track
    // are guarded for the same reason.
    if (source.Attribute("keep_running")) {
        bool on = false;
        xml_get_bool(e, {"keep_running", &on});
        set_sequel(on);
    }
    int time = get_fade_in_time();
    xml_get_int(e, {"fade_in_time", &time});
    set_fade_in_time(time);
    if (source.Attribute("fade_in_mode")) {
        wxString mode;
        xml_get_translated_string(e, {"fade_in_mode", &mode});
        set_fade_mode(mode);
    }
    if (source.Attribute("playout_track")) {
        wxString playout;
        xml_get_translated_string(e, {"playout_track", &playout});
        set_playout_text(playout);
    }
    int index = get_load_index();
    xml_get_int(e, {"load_patch_indexed", &index});
    set_load_index(index);
    xml_get_bool(e, {"force_use_patch_fade_mode", &force_fade_mode});
    // Just starts the movement; step_maximize then grows the patch. A patch that is not fully
    // small is left as it is.
    if (source.Attribute("is_max") && std::abs(maximize_position) < 1e-4f) maximize_direction = 1.0f;
}

// The node may be the set element itself or its direct parent. The patch's own element is brought
// up to date even when no set element is found.
void kvn_patch::store_xml(TiXmlNode* node) {
    if (!node) return;
    write_settings();
    add_preview_picture();
    TiXmlElement* set_element = node->ToElement();
    if (!set_element || set_element->ValueStr() != set_element_name)
        set_element = node->FirstChildElement(set_element_name);
    if (!set_element) return;
    // The names are made relative in a copy, so the living patch keeps its full paths.
    TiXmlElement stored(*element);
    for (TiXmlElement* track = stored.FirstChildElement("Track"); track; track = track->NextSiblingElement("Track"))
        patch_relate_track_media(*track, owner_set.get_services());
    set_element->InsertEndChild(stored);
}

// Replaces the whole element, tracks included; a null source changes nothing. An exception is
// reported and not passed on, so the caller does not learn of the failure from this call.
void kvn_patch::load_xml(const TiXmlElement* source, std::int32_t /*load_mode*/) {
    if (!source) return;
    try {
        element = std::make_unique<TiXmlElement>(*source);
        // Names are resolved at load, while they still refer to the folder of the show being read.
        for (TiXmlElement* track = element->FirstChildElement("Track"); track;
             track = track->NextSiblingElement("Track"))
            patch_resolve_track_media(*track, owner_set.get_services());
        read_settings(*element);
        load_preview_picture();
    } catch (const std::exception&) {
        KVN_ERROR("LS001:Cannot load patch");
    }
}

// Appends a copy and replaces nothing: two calls leave two elements. Media names are resolved just
// for a "Track"; any other element is added as it is.
void kvn_patch::set_xml(const TiXmlElement& track) {
    TiXmlNode* added = element->InsertEndChild(track);
    if (TiXmlElement* stored = added ? added->ToElement() : nullptr) {
        if (stored->ValueStr() == "Track") patch_resolve_track_media(*stored, owner_set.get_services());
    }
}

// The copy shows the element as last written: settings changed in the widgets since write_settings
// are not in it, and media names stand in their resolved form.
std::unique_ptr<TiXmlElement> kvn_patch::get_xml_copy() const { return std::make_unique<TiXmlElement>(*element); }
