#include "outwin/kvn_window_setup.h"

#include <filesystem>
#include <memory>
#include <string>

#include <wx/defs.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/files/kvn_native_path.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "keystone/kvn_keystone2.h"
#include "outwin/kvn_outputwindowsetup.h"
#include "outwin/kvn_window_setup_file.h"
#include "outwin/kvn_window_setup_services.h"
#include "outwin/kvn_window_setup_xml.h"
#include "startup/kvn_name_tables.h"

namespace {

const std::string_view setup_section = kvn_settings::output_window_setup_section;

// The single output window's settings under "/windows/out/".
struct single_window_settings {
    int size_x;
    int size_y;
    int pos_x;
    int pos_y;
};

single_window_settings read_single_window_settings() {
    kvn_config_ref config;
    single_window_settings s{};
    s.size_y = config->get(kvn_settings::windows_out_sizey);
    s.size_x = config->get(kvn_settings::windows_out_sizex);
    s.pos_y = config->get(kvn_settings::windows_out_posy);
    s.pos_x = config->get(kvn_settings::windows_out_posx);
    return s;
}

// The stored set-up: the first child element of the section, or null.
std::unique_ptr<TiXmlElement> stored_setup() {
    std::unique_ptr<TiXmlElement> section;
    {
        kvn_config_ref config;
        section = config->get_section_copy(setup_section);
    }
    const TiXmlElement* child = section->FirstChildElement();
    return child ? std::unique_ptr<TiXmlElement>(child->Clone()->ToElement()) : nullptr;
}

void store_setup(const TiXmlElement& element) {
    kvn_config_ref config;
    config->replace_section(setup_section, element);
}

void fill_current_setup(const TiXmlElement& element) {
    TiXmlDocument& current = kvn_current_window_setup();
    current.Clear();
    current.InsertEndChild(element);
}

int opengl_mode() { return transfer_mode_names.index_of("OpenGL").value_or(1); }

wxString problem_line(int number, const char* what) {
    return wxString::Format("Warning: Output %d %s\n", number, what);
}

}  // namespace

TiXmlDocument& kvn_current_window_setup() {
    static TiXmlDocument document;
    return document;
}

void kvn_create_output_windows() {
    if (!setup_adl().open()) KVN_INFO("S004: Cannot Initialize AMD display library");
    const TiXmlDocument setup = kvn_create_output_windows_from_settings();
    kvn_outputwindowsetup::xml_to_outputwindows(setup, setup_host(), kvn_outputwindowsetup::monitors::leave);
}

void kvn_apply_startup_monitors() { kvn_outputwindowsetup::xml_to_monitors(kvn_current_window_setup()); }

TiXmlDocument kvn_create_output_windows_from_settings() {
    TiXmlDocument& current = kvn_current_window_setup();
    if (!current.FirstChild()) {
        if (const std::unique_ptr<TiXmlElement> stored = stored_setup())
            fill_current_setup(*stored);
        else
            fill_current_setup(kvn_default_window_setup());
    }
    return current;
}

TiXmlElement kvn_default_window_setup() {
    const single_window_settings s = read_single_window_settings();
    kvn_setup_general general;
    general.wincount = 1;
    general.res_x = s.size_x;
    general.res_y = s.size_y;
    general.rendersize_x = s.size_x;
    general.rendersize_y = s.size_y;
    TiXmlElement element = kvn_setup_general_element(general);
    kvn_setup_window window;
    window.px = s.pos_x;
    window.py = s.pos_y;
    window.sx = s.size_x;
    window.sy = s.size_y;
    window.mode = opengl_mode();
    kvn_add_setup_window(element, window);
    return element;
}

TiXmlElement kvn_window_setup_to_xml(bool include_monitors) {
    kvn_output_window_host& host = setup_host();
    kvn_setup_general general;
    const wxSize render = host.render_size();
    general.rendersize_x = render.x;
    general.rendersize_y = render.y;
    TiXmlElement element = kvn_setup_general_element(general);
    for (const kvn_output_window_geometry& geometry : host.windows()) {
        kvn_setup_window window;
        window.px = geometry.position.x;
        window.py = geometry.position.y;
        window.sx = geometry.client_size.x;
        window.sy = geometry.client_size.y;
        window.section = geometry.section;
        window.mode = opengl_mode();
        kvn_add_setup_window(element, window);
    }
    if (!include_monitors) return element;
    for (const kvn_monitor_info& monitor : setup_desktop().monitors()) {
        if (monitor.primary) continue;
        const wxRect& g = monitor.geometry;
        kvn_add_setup_monitor(element, {wxString(monitor.device_name).utf8_string(), g.x, g.y, g.width, g.height});
    }
    return element;
}

void kvn_apply_window_setup(const TiXmlDocument& document) {
    kvn_output_window_host& host = setup_host();
    host.set_windows_aside();
    kvn_keystone2::rebuild_output_proxies();
    kvn_outputwindowsetup::xml_to_outputwindows(document, host);
    host.destroy_windows_set_aside();
    host.make_main_canvas_current();
    kvn_keystone2::rebuild_output_proxies();
}

void kvn_store_window_setup(bool include_monitors) { store_setup(kvn_window_setup_to_xml(include_monitors)); }

void kvn_restore_window_setup() {
    const std::unique_ptr<TiXmlElement> stored = stored_setup();
    if (!stored) return;
    fill_current_setup(*stored);
    kvn_apply_window_setup(kvn_current_window_setup());
}

void kvn_save_window_setup_file(bool include_monitors) {
    kvn_outputwindowsetup file;
    if (!file.show_file_dialog(false, true)) return;
    TiXmlDocument document;
    document.InsertEndChild(kvn_window_setup_to_xml(include_monitors));
    kvn_write_window_setup_file(document, kvn_native_path(file.current_file()));
}

void kvn_load_window_setup_file() {
    kvn_outputwindowsetup file;
    if (!file.show_file_dialog(true, false)) return;
    TiXmlDocument document;
    if (kvn_read_window_setup_file(kvn_native_path(file.current_file()), document)) kvn_apply_window_setup(document);
}

void kvn_single_output_window_geometry() {
    const single_window_settings s = read_single_window_settings();
    kvn_output_window_host& host = setup_host();
    const wxString title = translate("Scenwright Output Window") + " " + std::to_string(host.window_count() + 1);
    host.create_window(s.pos_x, s.pos_y, s.size_x, s.size_y, title);
    host.make_main_canvas_current();
    kvn_keystone2::rebuild_output_proxies();
}

void kvn_accept_window_setup(const TiXmlDocument& document) {
    const wxString problems = kvn_check_window_setup(document);
    if (!problems.empty()) {
        kvn_messagebox box(get_main_frame(), problems, translate("Warning: Window Setup Problems Detected"), wxOK);
        box.ShowModal();
    }
    kvn_current_window_setup() = document;
    if (const TiXmlElement* first = document.FirstChildElement()) store_setup(*first);
}

wxString kvn_check_window_setup(const TiXmlDocument& document) {
    const TiXmlElement* general = kvn_find_setup_general(document);
    if (!general) return "No globals in setup";
    wxString text;
    const wxRect desktop = setup_desktop().bounds();
    int number = 1;
    for (const TiXmlElement* element = general->FirstChildElement(kvn_setup_window_tag); element;
         element = element->NextSiblingElement(), ++number) {
        const kvn_setup_window window = kvn_read_setup_window(*element);
        const wxRect shown = wxRect(window.px, window.py, window.sx, window.sy).Intersect(desktop);
        if (shown.width > 0 && shown.height > 0) {
            if (shown.width < window.sx)
                text += problem_line(number, "will be clipped in width by screen area");
            else if (shown.height < window.sy)
                text += problem_line(number, "will be clipped in height by screen area");
        } else {
            text += problem_line(number, "will be completely outside screen");
        }
    }
    return text;
}
