/*
 * Builds a list of monitors from RandR, using an X connection opened for that one call. Each entry
 * starts with the monitor's rectangle and the screen's depth, then gains a name, refresh rate and
 * mode size from its first output. That second step may stop at several points, so the values set
 * before it serve as fallbacks. Server replies are held in unique_ptrs with matching free
 * functions, which releases them on the early returns too.
 */
#include "platform/display/kvn_system_monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

#include "platform/display/kvn_x_display.h"

namespace {

struct resources_deleter {
    void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct output_deleter {
    void operator()(XRROutputInfo* info) const { XRRFreeOutputInfo(info); }
};
struct crtc_deleter {
    void operator()(XRRCrtcInfo* info) const { XRRFreeCrtcInfo(info); }
};
// XRRGetMonitors returns one block for the whole array, so a single call frees it; unique_ptr
// skips the deleter for a null pointer.
struct monitors_deleter {
    void operator()(XRRMonitorInfo* monitors) const { XRRFreeMonitors(monitors); }
};

bool has_randr_monitors(Display* display) {
    int event_base = 0;
    int error_base = 0;
    if (!XRRQueryExtension(display, &event_base, &error_base)) return false;
    int major = 0;
    int minor = 0;
    if (!XRRQueryVersion(display, &major, &minor)) return false;
    // RandR 1.5 brought in the monitor calls that list() uses: 1.4 is refused, 1.5 and 2.0 pass.
    return major > 1 || (major == 1 && minor >= 5);
}

std::string atom_name(Display* display, Atom atom) {
    if (atom == None) return {};
    char* name = XGetAtomName(display, atom);
    if (!name) return {};
    // The text is copied because Xlib allocated the name and it has to go back through XFree.
    std::string text(name);
    XFree(name);
    return text;
}

// The result points into resources, so it is valid only while those resources are held.
const XRRModeInfo* find_mode(const XRRScreenResources& resources, RRMode id) {
    for (int i = 0; i < resources.nmode; ++i)
        if (resources.modes[i].id == id) return &resources.modes[i];
    return nullptr;
}

// Pixel clock divided by the pixels of a whole frame, blanking included, rounded to the nearest
// integer. A clock of 148352000 with totals 2200 x 1125 gives 59.94, and adding 0.5 before the cut
// makes it 60. Zero totals would divide by zero and answer 0, meaning not known.
int refresh_of(const XRRModeInfo& mode) {
    if (mode.hTotal == 0 || mode.vTotal == 0) return 0;
    const double rate = static_cast<double>(mode.dotClock) / (static_cast<double>(mode.hTotal) * mode.vTotal);
    return static_cast<int>(rate + 0.5);
}

// Fills the output name and the current mode from the monitor's first output.
void read_first_output(Display* display, XRRScreenResources& resources, const XRRMonitorInfo& source,
                       kvn_system_monitor& monitor) {
    if (source.noutput < 1) return;
    std::unique_ptr<XRROutputInfo, output_deleter> output(XRRGetOutputInfo(display, &resources, source.outputs[0]));
    if (!output) return;
    // Set before the CRTC is looked at, so an output that drives no mode still reports its name.
    monitor.device_name.assign(output->name, static_cast<std::size_t>(output->nameLen));
    if (output->crtc == None) return;
    std::unique_ptr<XRRCrtcInfo, crtc_deleter> crtc(XRRGetCrtcInfo(display, &resources, output->crtc));
    if (!crtc) return;
    const XRRModeInfo* mode = find_mode(resources, crtc->mode);
    if (!mode) return;
    // Stored before the size check below, so a monitor covering part of an output still gets its
    // refresh rate.
    monitor.refresh_hz = refresh_of(*mode);
    // A monitor that covers only part of its output (a split wide output)
    // keeps its own size as its pixel size.
    if (static_cast<int>(crtc->width) != source.width || static_cast<int>(crtc->height) != source.height) return;
    // The CRTC size is given after rotation, the mode size before it. A 1920 x 1080 mode turned by
    // 90 degrees has a 1080 x 1920 CRTC, so width and height are swapped to match the desktop
    // rectangle.
    const bool turned = (crtc->rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
    monitor.mode_width = static_cast<int>(turned ? mode->height : mode->width);
    monitor.mode_height = static_cast<int>(turned ? mode->width : mode->height);
}

}  // namespace

std::vector<kvn_system_monitor> kvn_system_monitors::list() {
    std::vector<kvn_system_monitor> result;
    // Declared before the other handles, so the connection is closed after they are released.
    kvn_x_display display(XOpenDisplay(nullptr));
    if (!display || !has_randr_monitors(display.get())) return result;

    const Window root = DefaultRootWindow(display.get());
    std::unique_ptr<XRRScreenResources, resources_deleter> resources(XRRGetScreenResourcesCurrent(display.get(), root));
    int count = 0;
    // True asks for active monitors only; count is the length of the returned array.
    std::unique_ptr<XRRMonitorInfo, monitors_deleter> monitors(XRRGetMonitors(display.get(), root, True, &count));
    if (!resources || !monitors) return result;

    const int depth = DefaultDepth(display.get(), DefaultScreen(display.get()));
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& source = monitors.get()[i];
        kvn_system_monitor monitor;
        monitor.x = source.x;
        monitor.y = source.y;
        monitor.width = source.width;
        monitor.height = source.height;
        monitor.primary = source.primary != 0;
        monitor.friendly_name = atom_name(display.get(), source.name);
        // Fallback pixel size, kept when read_first_output() returns before it reaches a mode that
        // fits the monitor.
        monitor.mode_width = source.width;
        monitor.mode_height = source.height;
        monitor.bits_per_pixel = depth;
        read_first_output(display.get(), *resources, source, monitor);
        if (monitor.device_name.empty()) monitor.device_name = monitor.friendly_name;
        result.push_back(std::move(monitor));
    }
    return result;
}

bool kvn_system_monitors::change_mode(const std::string&, int, int, int) { return false; }

bool kvn_system_monitors::change_settings(const std::string&, int, int, int, int) { return false; }
