#include "outwin/kvn_outputwindowsetup.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include <wx/defs.h>
#include <wx/toplevel.h>

#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/files/kvn_native_path.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "keystone/kvn_setup_render_size.h"
#include "outwin/kvn_output_window_host.h"
#include "outwin/kvn_window_setup.h"
#include "outwin/kvn_window_setup_file.h"
#include "outwin/kvn_window_setup_services.h"
#include "outwin/kvn_window_setup_xml.h"

namespace {

constexpr int mode_opengl = 1;
constexpr int mode_directgma = 2;
constexpr int mode_blit_copy = 3;

int directgma_windows_asked = 0;

// The transfer mode a window element gets: a DirectGMA request falls back
// to OpenGL unless two adapters with mapped displays are there and no
// DirectGMA window was asked for before.
int decide_directgma(kvn_adl_access& adl) {
    if (adl.gpu_count() < 2) {
        KVN_INFO(
            "S005: You cannot use DirectGMA for fast Tessaro windows with less than two DirectGMA capable "
            "adapters");
        return mode_opengl;
    }
    if (adl.display_count_on_gpu(0) == 0 || adl.display_count_on_gpu(1) == 0) {
        KVN_INFO("S006: All DirectGMA capable adapters must have a display mapped");
        return mode_opengl;
    }
    if (directgma_windows_asked++ >= 1) {
        KVN_INFO("S010: Not more than one DirecGMA window possible");
        return mode_opengl;
    }
    return mode_directgma;
}

void create_window_of(const kvn_setup_window& window, int mode, kvn_output_window_host& host) {
    switch (mode) {
        case mode_opengl:
            host.create_window(window.px, window.py, window.sx, window.sy, translate("Scenwright Output Window"));
            break;
        case mode_directgma:
            // No DirectGMA transfer path on this system.
            KVN_ERROR("S023: Cannot create Tessaro window type DGMA");
            break;
        case mode_blit_copy: KVN_ERROR("Cannot create Tessaro window type BLITCOPY"); break;
        default: break;  // "Unused" and unknown modes make no window
    }
}

// The attribute's text as a whole number in decimal (an optional sign, then
// digits only) from lowest to highest; nothing otherwise.
std::optional<long long> whole_number_in(const TiXmlElement& element, const char* name, long long lowest,
                                         long long highest) {
    const char* text = element.Attribute(name);
    if (!text) return std::nullopt;
    const std::string_view digits(text);
    const std::size_t start = !digits.empty() && digits.front() == '+' ? 1 : 0;
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data() + start, digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || start == digits.size()) return std::nullopt;
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

// The window's corner lies on the desktop and its size is at least one
// pixel and at most the desktop's; anything else is reported (S030) and
// the window is not made.
bool geometry_is_sound(const TiXmlElement& element, int number, const wxRect& desktop) {
    struct range {
        const char* name;
        long long lowest;
        long long highest;
    };
    const range ranges[] = {{"px", desktop.GetLeft(), desktop.GetRight()},
                            {"py", desktop.GetTop(), desktop.GetBottom()},
                            {"sx", 1, desktop.GetWidth()},
                            {"sy", 1, desktop.GetHeight()}};
    for (const range& r : ranges) {
        if (whole_number_in(element, r.name, r.lowest, r.highest)) continue;
        const char* text = element.Attribute(r.name);
        KVN_ERROR("S030: Output window " + std::to_string(number) + " of the window set-up is not made: " + r.name +
                  (text ? "=\"" + std::string(text) + "\"" : std::string(" is missing and")) +
                  " is not a whole number from " + std::to_string(r.lowest) + " to " + std::to_string(r.highest));
        return false;
    }
    return true;
}

bool makes_a_window(int mode) { return mode == mode_opengl || mode == mode_directgma || mode == mode_blit_copy; }

// Walks the window elements from the first TSOWindow on, every following
// element whatever its name, until the host holds a window.
void create_windows(const TiXmlElement& general, kvn_output_window_host& host) {
    int number = 1;
    for (const TiXmlElement* element = general.FirstChildElement(kvn_setup_window_tag); element;
         element = element->NextSiblingElement(), ++number) {
        const kvn_setup_window window = kvn_read_setup_window(*element);
        if (host.window_count() > 0) {
            const wxSize client = host.windows().front().client_size;
            kvn_set_setup_render_size(client.x, client.y);
            return;
        }
        if (makes_a_window(window.mode) && !geometry_is_sound(*element, number, setup_desktop().bounds())) continue;
        const int mode = window.mode == mode_directgma ? decide_directgma(setup_adl()) : window.mode;
        create_window_of(window, mode, host);
    }
}

// The monitor question carries No as its default, so that a set-up applied
// unattended (message boxes off) never reconfigures monitors by itself.
bool operator_allows_monitor_changes() {
    kvn_messagebox box(get_main_frame(), translate("Load monitor configuration") + " ?",
                       translate("Monitor configuration"),
                       wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE | wxSTAY_ON_TOP);
    return box.ShowModal() == wxID_YES;
}

void apply_monitor(const kvn_setup_monitor& wanted, const std::vector<kvn_monitor_info>& monitors,
                   kvn_window_setup_desktop& desktop) {
    for (const kvn_monitor_info& monitor : monitors) {
        if (wxString(monitor.device_name).utf8_string() != wanted.name) continue;
        KVN_INFO("Monitor configuration: " + wanted.name + " to position (" + std::to_string(wanted.px) + ", " +
                 std::to_string(wanted.py) + "), " + std::to_string(wanted.sx) + " x " + std::to_string(wanted.sy));
        desktop.change_display_settings(monitor, wanted.px, wanted.py, wanted.sx, wanted.sy);
    }
}

void apply_monitors(const TiXmlElement& general) {
    const TiXmlElement* first = general.FirstChildElement(kvn_setup_monitor_tag);
    if (!first || !operator_allows_monitor_changes()) return;
    const std::vector<kvn_monitor_info> monitors = setup_desktop().monitors();
    for (const TiXmlElement* element = first; element; element = element->NextSiblingElement())
        apply_monitor(kvn_read_setup_monitor(*element), monitors, setup_desktop());
}

}  // namespace

kvn_outputwindowsetup::kvn_outputwindowsetup()
    : kvn_filesaveable("tessaro_windowsetup", "*.tsowindows", translate("Select a Tessaro Setup File")) {}

void kvn_outputwindowsetup::xml_to_outputwindows(const TiXmlDocument& document, kvn_output_window_host& host,
                                                 monitors with_monitors) {
    const TiXmlElement* general = kvn_find_setup_general(document);
    if (!general) {
        KVN_INFO("kvn_outputwindowsetup::xml_to_outputwindows: no output window setup in file");
        return;
    }
    const kvn_setup_general values = kvn_read_setup_general(*general);
    kvn_set_setup_render_size(values.rendersize_x, values.rendersize_y);
    create_windows(*general, host);
    if (with_monitors == monitors::apply) apply_monitors(*general);
}

void kvn_outputwindowsetup::xml_to_monitors(const TiXmlDocument& document) {
    if (const TiXmlElement* general = kvn_find_setup_general(document)) apply_monitors(*general);
}

void kvn_outputwindowsetup::reset_directgma_window_count() { directgma_windows_asked = 0; }

bool kvn_outputwindowsetup::save_file(wxFileName file) {
    return kvn_write_window_setup_file(kvn_current_window_setup(), kvn_native_path(file));
}

bool kvn_outputwindowsetup::load_file(wxFileName file) {
    TiXmlDocument document;
    if (kvn_read_window_setup_file(kvn_native_path(file), document)) kvn_accept_window_setup(document);
    return false;
}
