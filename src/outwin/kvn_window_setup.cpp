/*
 * Turns a window set-up, held as an XML document, into output windows and monitor changes, and
 * describes the present windows and monitors as such a document again. current_ is filled from the
 * settings store, or from a default when nothing is stored, and is replaced when a set-up is
 * accepted or restored. Applying runs through xml_to_outputwindows: the render size first, then
 * the windows, then the monitors if asked for. Existing windows must be set aside beforehand,
 * since create_windows makes nothing while the host holds one.
 */
#include "outwin/kvn_window_setup.h"

#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <wx/defs.h>
#include <wx/toplevel.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/files/kvn_native_path.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "outwin/kvn_adl_access.h"
#include "outwin/kvn_output_window_host.h"
#include "outwin/kvn_outputwindowsetup.h"
#include "outwin/kvn_window_setup_desktop.h"
#include "outwin/kvn_window_setup_file.h"
#include "outwin/kvn_window_setup_xml.h"
#include "startup/kvn_name_tables.h"

namespace {

const std::string_view setup_section = kvn_settings::output_window_setup_section;

constexpr int mode_opengl = 1;
constexpr int mode_directgma = 2;
constexpr int mode_blit_copy = 3;

// The single output window's settings under "/windows/out/".
struct single_window_settings {
    int size_x;
    int size_y;
    int pos_x;
    int pos_y;
};

single_window_settings read_single_window_settings(kvn_config& config) {
    single_window_settings s{};
    s.size_y = config.get(kvn_settings::windows_out_sizey);
    s.size_x = config.get(kvn_settings::windows_out_sizex);
    s.pos_y = config.get(kvn_settings::windows_out_posy);
    s.pos_x = config.get(kvn_settings::windows_out_posx);
    return s;
}

// The stored set-up: the first child element of the section, or null.
std::unique_ptr<TiXmlElement> stored_setup(kvn_config& config) {
    // The section is a copy owned here and dies on return, so the child is cloned. ToElement only
    // casts the clone, which the returned pointer then owns.
    const std::unique_ptr<TiXmlElement> section = config.get_section_copy(setup_section);
    const TiXmlElement* child = section->FirstChildElement();
    return child ? std::unique_ptr<TiXmlElement>(child->Clone()->ToElement()) : nullptr;
}

void store_setup(kvn_config& config, const TiXmlElement& element) { config.replace_section(setup_section, element); }

// The mode number written into set-ups for OpenGL windows. It has to equal mode_opengl for
// create_window_of to make a window from it again; the fallback is that same number.
int opengl_mode() { return transfer_mode_names.index_of("OpenGL").value_or(1); }

wxString problem_line(int number, const char* what) {
    return wxString::Format("Warning: Output %d %s\n", number, what);
}

// Only the OpenGL mode reaches the host. The DirectGMA and blit copy modes end in an error report,
// and the host's list stays as it was.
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
    // std::from_chars accepts a leading minus but no plus, so a plus is stepped over by hand.
    const std::size_t start = !digits.empty() && digits.front() == '+' ? 1 : 0;
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data() + start, digits.data() + digits.size(), value);
    // The whole text must be used up: "+12" gives 12, while "12px" stops before the end and a lone
    // "+" has no digits, so both give nothing. A number too large for long long sets the error and
    // is refused too.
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
    // GetRight and GetBottom are the last pixel inside the rectangle, so the limits are inclusive:
    // a desktop 1920 wide starting at 0 allows px from 0 to 1919 and sx from 1 to 1920. Corner and
    // size are judged separately, so px 1800 with sx 400 passes although the window extends past
    // the edge.
    const range ranges[] = {{"px", desktop.GetLeft(), desktop.GetRight()},
                            {"py", desktop.GetTop(), desktop.GetBottom()},
                            {"sx", 1, desktop.GetWidth()},
                            {"sy", 1, desktop.GetHeight()}};
    for (const range& r : ranges) {
        // Looks at the attribute's text, not at the values already read into kvn_setup_window, so
        // that a missing or malformed attribute can be reported as such. The first failing
        // attribute ends the check.
        if (whole_number_in(element, r.name, r.lowest, r.highest)) continue;
        const char* text = element.Attribute(r.name);
        KVN_ERROR("S030: Output window " + std::to_string(number) + " of the window set-up is not made: " + r.name +
                  (text ? "=\"" + std::string(text) + "\"" : std::string(" is missing and")) +
                  " is not a whole number from " + std::to_string(r.lowest) + " to " + std::to_string(r.highest));
        return false;
    }
    return true;
}

// Decides which elements get the geometry check; an element with another mode makes no window and
// is passed over without a report.
bool makes_a_window(int mode) { return mode == mode_opengl || mode == mode_directgma || mode == mode_blit_copy; }

// The monitor question carries No as its default, so that a set-up applied
// unattended (message boxes off) never reconfigures monitors by itself.
bool operator_allows_monitor_changes(kvn_modal_dialogs& dialogs, kvn_config& config) {
    kvn_messagebox box(dialogs, config, get_main_frame(), translate("Load monitor configuration") + " ?",
                       translate("Monitor configuration"),
                       wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE | wxSTAY_ON_TOP);
    // No and Cancel both refuse the monitor changes. The windows have been dealt with by then,
    // because xml_to_outputwindows asks for the monitors last.
    return box.ShowModal() == wxID_YES;
}

void apply_monitor(const kvn_setup_monitor& wanted, const std::vector<kvn_monitor_info>& monitors,
                   kvn_window_setup_desktop& desktop) {
    for (const kvn_monitor_info& monitor : monitors) {
        // Compared in UTF-8, the form in which window_setup_to_xml stores the name. A name that
        // matches no present monitor changes nothing.
        if (wxString(monitor.device_name).utf8_string() != wanted.name) continue;
        KVN_INFO("Monitor configuration: " + wanted.name + " to position (" + std::to_string(wanted.px) + ", " +
                 std::to_string(wanted.py) + "), " + std::to_string(wanted.sx) + " x " + std::to_string(wanted.sy));
        desktop.change_display_settings(monitor, wanted.px, wanted.py, wanted.sx, wanted.sy);
    }
}

}  // namespace

kvn_window_setup::kvn_window_setup(kvn_output_window_host& host, kvn_window_setup_desktop& desktop, kvn_adl_access& adl,
                                   kvn_config& config, kvn_modal_dialogs& dialogs)
    : host_(host), desktop_(desktop), adl_(adl), config_(config), dialogs_(dialogs) {}

// A display library that does not open is only logged, and the windows are still created. Monitors
// are left alone here; apply_startup_monitors handles them separately.
void kvn_window_setup::create_output_windows() {
    if (!adl_.open()) KVN_INFO("S004: Cannot Initialize AMD display library");
    const TiXmlDocument setup = create_output_windows_from_settings();
    xml_to_outputwindows(setup, monitors::leave);
}

// Works on current_, so it has to run after create_output_windows has filled it; an empty document
// holds no set-up to apply.
void kvn_window_setup::apply_startup_monitors() {
    if (const TiXmlElement* general = kvn_find_setup_general(current_)) apply_monitors(*general);
}

// Reads the settings only while current_ is empty; later calls return a copy of what is already
// there.
TiXmlDocument kvn_window_setup::create_output_windows_from_settings() {
    if (!current_.FirstChild()) {
        if (const std::unique_ptr<TiXmlElement> stored = stored_setup(config_))
            fill_current(*stored);
        else
            fill_current(kvn_default_window_setup(config_));
    }
    return current_;
}

// InsertEndChild stores a copy, so the caller's element may go afterwards. The element must not
// belong to current_ itself, because Clear deletes everything in it first.
void kvn_window_setup::fill_current(const TiXmlElement& element) {
    current_.Clear();
    current_.InsertEndChild(element);
}

// Builds a set-up with one OpenGL window from the single window settings. The window size serves
// as resolution and render size too: a stored size of 1280 x 720 gives 1280 x 720 for all three.
TiXmlElement kvn_default_window_setup(kvn_config& config) {
    const single_window_settings s = read_single_window_settings(config);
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

// Describes the windows as they are now, not current_, so a window moved since the set-up was
// applied is written with its new position.
TiXmlElement kvn_window_setup::window_setup_to_xml(bool include_monitors) {
    kvn_setup_general general;
    const wxSize render = host_.render_size();
    general.rendersize_x = render.x;
    general.rendersize_y = render.y;
    TiXmlElement element = kvn_setup_general_element(general);
    for (const kvn_output_window_geometry& geometry : host_.windows()) {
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
    for (const kvn_monitor_info& monitor : desktop_.monitors()) {
        // The primary monitor is left out, so a set-up written here carries no change for it.
        if (monitor.primary) continue;
        const wxRect& g = monitor.geometry;
        kvn_add_setup_monitor(element, {wxString(monitor.device_name).utf8_string(), g.x, g.y, g.width, g.height});
    }
    return element;
}

// The order matters. Setting the windows aside empties the host's list, without which
// create_windows would stop at its first element. The first proxy rebuild sees that empty list,
// the last one the new windows. Creating a window leaves the thread without a current context, so
// the main canvas is made current before the last rebuild.
void kvn_window_setup::apply_window_setup(const TiXmlDocument& document) {
    host_.set_windows_aside();
    host_.rebuild_output_proxies();
    xml_to_outputwindows(document, monitors::apply);
    host_.destroy_windows_set_aside();
    host_.make_main_canvas_current();
    host_.rebuild_output_proxies();
}

void kvn_window_setup::store_window_setup(bool include_monitors) {
    store_setup(config_, window_setup_to_xml(include_monitors));
}

// With nothing stored, both current_ and the present windows stay as they are.
void kvn_window_setup::restore_window_setup() {
    const std::unique_ptr<TiXmlElement> stored = stored_setup(config_);
    if (!stored) return;
    fill_current(*stored);
    apply_window_setup(current_);
}

// The dialog only supplies the path. The document is built here from the present windows, whereas
// the file owner's own save_file would write current_.
void kvn_window_setup::save_window_setup_file(bool include_monitors) {
    kvn_outputwindowsetup file(*this);
    if (!file.show_file_dialog(false, true)) return;
    TiXmlDocument document;
    document.InsertEndChild(window_setup_to_xml(include_monitors));
    kvn_write_window_setup_file(document, kvn_native_path(file.current_file()));
}

void kvn_window_setup::load_window_setup_file() {
    kvn_outputwindowsetup file(*this);
    if (!file.show_file_dialog(true, false)) return;
    TiXmlDocument document;
    // A failed read leaves the present windows untouched, because they are set aside only once a
    // document is at hand.
    if (kvn_read_window_setup_file(kvn_native_path(file.current_file()), document)) apply_window_setup(document);
}

void kvn_window_setup::single_output_window_geometry() {
    const single_window_settings s = read_single_window_settings(config_);
    // Counted before the new window exists, hence the plus one: with two windows present the title
    // ends in 3. The new window joins the others instead of replacing them.
    const wxString title = translate("Scenwright Output Window") + " " + std::to_string(host_.window_count() + 1);
    host_.create_window(s.pos_x, s.pos_y, s.size_x, s.size_y, title);
    host_.make_main_canvas_current();
    host_.rebuild_output_proxies();
}

// Problems are shown as a warning and do not stop the set-up from being accepted. It becomes
// current and is stored, but no window changes here; restore_window_setup applies what was stored.
void kvn_window_setup::accept_window_setup(const TiXmlDocument& document) {
    const wxString problems = check_window_setup(document);
    if (!problems.empty()) {
        kvn_messagebox box(dialogs_, config_, get_main_frame(), problems,
                           translate("Warning: Window Setup Problems Detected"), wxOK);
        box.ShowModal();
    }
    current_ = document;
    if (const TiXmlElement* first = document.FirstChildElement()) store_setup(config_, *first);
}

wxString kvn_window_setup::check_window_setup(const TiXmlDocument& document) {
    const TiXmlElement* general = kvn_find_setup_general(document);
    if (!general) return "No globals in setup";
    wxString text;
    const wxRect desktop = desktop_.bounds();
    int number = 1;
    for (const TiXmlElement* element = general->FirstChildElement(kvn_setup_window_tag); element;
         element = element->NextSiblingElement(), ++number) {
        const kvn_setup_window window = kvn_read_setup_window(*element);
        // The part of the window on the desktop; Intersect gives width and height 0 when they do
        // not meet. On a desktop 1920 wide starting at 0, a window at px 1800 with sx 400 shows
        // 120 pixels and is reported as clipped in width. Each element adds at most one line, and
        // height is looked at only when the width fits.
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

void kvn_window_setup::xml_to_outputwindows(const TiXmlDocument& document, monitors with_monitors) {
    const TiXmlElement* general = kvn_find_setup_general(document);
    if (!general) {
        KVN_INFO("kvn_outputwindowsetup::xml_to_outputwindows: no output window setup in file");
        return;
    }
    const kvn_setup_general values = kvn_read_setup_general(*general);
    // Set before the windows are made, because create_windows may replace it with the client size
    // of the first window.
    host_.set_setup_render_size({static_cast<double>(values.rendersize_x), static_cast<double>(values.rendersize_y)});
    create_windows(*general);
    if (with_monitors == monitors::apply) apply_monitors(*general);
}

// Walks the window elements from the first TSOWindow on, every following
// element whatever its name, until the host holds a window.
void kvn_window_setup::create_windows(const TiXmlElement& general) {
    int number = 1;
    for (const TiXmlElement* element = general.FirstChildElement(kvn_setup_window_tag); element;
         element = element->NextSiblingElement(), ++number) {
        const kvn_setup_window window = kvn_read_setup_window(*element);
        // With two sound OpenGL elements, the first makes a window; at the second the count is 1,
        // so that window's client size becomes the render size and the walk ends. With a single
        // element the walk ends by itself, and the render size from the general element stays.
        if (host_.window_count() > 0) {
            const wxSize client = host_.windows().front().client_size;
            host_.set_setup_render_size({static_cast<double>(client.x), static_cast<double>(client.y)});
            return;
        }
        // A refused element still counts, since the loop header advances number: if element 1 is
        // refused, the next one is reported as 2 and may become the window.
        if (makes_a_window(window.mode) && !geometry_is_sound(*element, number, desktop_.bounds())) continue;
        // decide_directgma counts requests, so it is called only for elements that ask for that
        // mode.
        const int mode = window.mode == mode_directgma ? decide_directgma() : window.mode;
        create_window_of(window, mode, host_);
    }
}

// The transfer mode a window element gets: a DirectGMA request falls back
// to OpenGL unless two adapters with mapped displays are there and no
// DirectGMA window was asked for before.
int kvn_window_setup::decide_directgma() {
    if (adl_.gpu_count() < 2) {
        KVN_INFO(
            "S005: You cannot use DirectGMA for fast Tessaro windows with less than two DirectGMA capable "
            "adapters");
        return mode_opengl;
    }
    if (adl_.display_count_on_gpu(0) == 0 || adl_.display_count_on_gpu(1) == 0) {
        KVN_INFO("S006: All DirectGMA capable adapters must have a display mapped");
        return mode_opengl;
    }
    // Reached only after both adapter checks have passed, so requests refused above are not
    // counted. The first request sees 0 and keeps its mode; the second sees 1 and gets OpenGL.
    if (directgma_windows_asked_++ >= 1) {
        KVN_INFO("S010: Not more than one DirecGMA window possible");
        return mode_opengl;
    }
    return mode_directgma;
}

void kvn_window_setup::apply_monitors(const TiXmlElement& general) {
    const TiXmlElement* first = general.FirstChildElement(kvn_setup_monitor_tag);
    // Without a monitor element the operator is not asked at all.
    if (!first || !operator_allows_monitor_changes(dialogs_, config_)) return;
    // The monitors are listed once, before the first change, and every element is matched against
    // that same list.
    const std::vector<kvn_monitor_info> monitors = desktop_.monitors();
    for (const TiXmlElement* element = first; element; element = element->NextSiblingElement())
        apply_monitor(kvn_read_setup_monitor(*element), monitors, desktop_);
}
