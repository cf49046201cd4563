#include "preload/kvn_patch.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "clips/kvn_track.h"
#include "clips/kvn_trackmanager.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_text_values.h"
#include "foundation/xml/kvn_xml_values.h"
#include "media/kvn_texture_pool.h"

namespace {

const char* const patch_element_name = "KovantaPatch_V2_0";
const char* const set_element_name = "KovantaSet_V2_0";

wxArrayString& shared_playout_list() {
    static wxArrayString list;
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

}  // namespace

kvn_patch::kvn_patch() : element(std::make_unique<TiXmlElement>(patch_element_name)) {
    const float s = get_dpi_scale();
    small_rect = kvn_rect(0.0f, 0.0f, 150.0f * s, 150.0f * s);
    large_rect = kvn_rect(0.0f, 0.0f, 200.0f * s, 200.0f * s);
    current_rect = small_rect;
    if (live_count() == 1) {
        wxArrayString& list = shared_playout_list();
        list.clear();
        for (const char* text : {"active", "1", "2", "3", "4"}) list.Add(translate(text));
    }
    const wxArrayString modes = wipe_mode_list();
    if (!modes.empty()) fade_mode_text = modes[0];
    kvn_config_ref cfg;
    set_fade_in_time(cfg->get(kvn_settings::windows_misc_track_default_fadein));
    set_name(translate("Patch - drag to track or layermanager"));
}

kvn_patch::~kvn_patch() {
    release_pooled_texture(picture);
    if (live_count() == 1) shared_playout_list().clear();
}

const wxArrayString& kvn_patch::playout_list() { return shared_playout_list(); }

wxArrayString kvn_patch::wipe_mode_list() {
    const kvn_trackmanager* manager = kvn_trackmanager::get();
    return manager ? manager->get_wipe_mode_names() : wxArrayString();
}

// ---- settings --------------------------------------------------------------

wxString kvn_patch::get_fade_mode() const { return fade_mode_text; }

void kvn_patch::set_fade_mode(const wxString& text) {
    const wxArrayString modes = wipe_mode_list();
    if (modes.empty()) {
        fade_mode_text = text;
        return;
    }
    for (std::size_t i = 0; i < modes.size(); ++i) {
        if (modes[i].CmpNoCase(text) == 0) {
            fade_mode_index = static_cast<int>(i);
            fade_mode_text = modes[i];
            return;
        }
    }
}

void kvn_patch::set_fade_in_time(int ms) { fade_in_time = std::clamp(ms, 0, max_fade_in_time); }

void kvn_patch::set_load_index(int index) { load_index = std::clamp(index, 0, max_load_index); }

void kvn_patch::set_index(int i) {
    position = i;
    long number = 0;
    if (title.empty() || title.ToLong(&number, 10)) title = wxString::Format("%d", i + 1);
}

wxString kvn_patch::get_playout_text() const {
    const wxArrayString& list = playout_list();
    if (playout_index < 0 || playout_index >= static_cast<int>(list.size())) return {};
    return list[static_cast<std::size_t>(playout_index)];
}

void kvn_patch::set_playout_text(const wxString& text) {
    const int found = playout_list().Index(text);
    if (found != wxNOT_FOUND) playout_index = found;
}

kvn_wptr<kvn_track> kvn_patch::get_playout_track() const {
    const kvn_trackmanager* manager = kvn_trackmanager::get();
    if (!manager) return {};
    const wxString text = get_playout_text();
    if (text == translate("active")) return manager->get_active_track();
    long number = 0;
    if (!text.ToLong(&number, 10) || number < 1) return {};
    return manager->get_track(static_cast<unsigned>(number - 1));
}

bool kvn_patch::is_maximized() const { return std::abs(maximize_position - 1.0f) < 1e-4f; }

void kvn_patch::copy_settings_from(const kvn_patch& other) {
    title = other.title;
    fade_mode_index = other.fade_mode_index;
    fade_mode_text = other.fade_mode_text;
    sequel_value = other.sequel_value;
    fade_in_time = other.fade_in_time;
    load_index = other.load_index;
}

// ---- title rules -------------------------------------------------------------

void kvn_patch::apply_title_suffix() {
    title = title.BeforeFirst('/');
    if (load_index > 0) title += wxString::Format("/%d", load_index);
}

void kvn_patch::protect_numeric_title() {
    if (patch_title_reads_as_number(title)) title = "#" + title;
}

void kvn_patch::begin_title_edit() {
    if (title.Find('/') != wxNOT_FOUND) title = title.BeforeLast('/');
    title_display_mode = false;
    title_focus_pending = true;
}

void kvn_patch::end_title_edit(const wxString* entered) {
    if (entered) title = *entered;
    protect_numeric_title();
    apply_title_suffix();
    title_display_mode = true;
}

// ---- maximize ----------------------------------------------------------------

void kvn_patch::toggle_maximize() {
    if (std::abs(maximize_position) < 1e-4f)
        maximize_direction = 1.0f;
    else if (is_maximized())
        maximize_direction = -1.0f;
}

kvn_rect kvn_patch::step_maximize() {
    const float before = maximize_position;
    maximize_position += maximize_step * maximize_direction;
    if (maximize_position < 0.0f || maximize_position > 1.0f) {
        maximize_direction = 0.0f;
        maximize_position = std::clamp(maximize_position, 0.0f, 1.0f);
    }
    current_rect = kvn_rect(small_rect.x1 * (1.0f - before) + large_rect.x1 * before,
                            small_rect.y1 * (1.0f - before) + large_rect.y1 * before,
                            small_rect.x2 * (1.0f - before) + large_rect.x2 * before,
                            small_rect.y2 * (1.0f - before) + large_rect.y2 * before);
    return current_rect;
}

// ---- the element ---------------------------------------------------------------

void kvn_patch::write_settings() {
    TiXmlElement* e = element.get();
    const wxString title_text = title;
    xml_put_string(e, {"title", &title_text});
    const int keep_running = is_sequel() ? 1 : 0;
    xml_put_int(e, {"keep_running", &keep_running});
    xml_put_int(e, {"fade_in_time", &fade_in_time});
    xml_put_untranslated_string(e, {"fade_in_mode", &fade_mode_text});
    const wxString playout = get_playout_text();
    xml_put_untranslated_string(e, {"playout_track", &playout});
    xml_put_int(e, {"load_patch_indexed", &load_index});
    xml_put_bool(e, {"force_use_patch_fade_mode", &force_fade_mode});
    if (is_maximized()) {
        const int one = 1;
        xml_put_int(e, {"is_max", &one});
    } else {
        e->RemoveAttribute("is_max");
    }
}

void kvn_patch::read_settings(const TiXmlElement& source) {
    auto* e = const_cast<TiXmlElement*>(&source);
    xml_get_string(e, {"title", &title});
    if (source.Attribute("keep_running")) {
        bool on = false;
        xml_get_bool(e, {"keep_running", &on});
        set_sequel(on);
    }
    int time = fade_in_time;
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
    int index = load_index;
    xml_get_int(e, {"load_patch_indexed", &index});
    set_load_index(index);
    xml_get_bool(e, {"force_use_patch_fade_mode", &force_fade_mode});
    if (source.Attribute("is_max") && std::abs(maximize_position) < 1e-4f) maximize_direction = 1.0f;
}

void kvn_patch::store_xml(TiXmlNode* node) {
    if (!node) return;
    write_settings();
    add_preview_picture();
    TiXmlElement* set_element = node->ToElement();
    if (!set_element || set_element->ValueStr() != set_element_name)
        set_element = node->FirstChildElement(set_element_name);
    if (set_element) set_element->InsertEndChild(*element);
}

void kvn_patch::load_xml(const TiXmlElement* source, std::int32_t /*load_mode*/) {
    if (!source) return;
    try {
        element = std::make_unique<TiXmlElement>(*source);
        read_settings(*element);
        load_preview_picture();
    } catch (const std::exception&) {
        KVN_ERROR("LS001:Cannot load patch");
    }
}

void kvn_patch::set_xml(const TiXmlElement& track) { element->InsertEndChild(track); }

std::unique_ptr<TiXmlElement> kvn_patch::get_xml_copy() const { return std::make_unique<TiXmlElement>(*element); }
