/*
 * Changes the X server's screen-saver and DPMS settings, each call over its own connection.
 * Switching the saver off stores the server's values in a process-wide record, and switching it on
 * puts them back and empties the record.
 */
#include "platform/display/kvn_screen_saver.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <mutex>

#include "platform/display/kvn_x_display.h"

namespace {

// The server's settings from before the program switched the saver off.
struct saved_screen_saver {
    bool saved = false;
    int timeout = -1;  // -1: the server's default
    int interval = -1;
    int prefer_blanking = DefaultBlanking;
    int allow_exposures = DefaultExposures;
};

std::mutex saved_lock;
saved_screen_saver saved;

}  // namespace

bool kvn_screen_saver::available() { return kvn_x_display(XOpenDisplay(nullptr)) != nullptr; }

bool kvn_screen_saver::set_screen_saver_active(bool active) {
    kvn_x_display display(XOpenDisplay(nullptr));
    if (!display) return false;
    int timeout = 0;
    int interval = 0;
    int blanking = 0;
    int exposures = 0;
    XGetScreenSaver(display.get(), &timeout, &interval, &blanking, &exposures);

    // Held to the end, so that reading or changing the record and setting the server stay one
    // step.
    std::lock_guard<std::mutex> hold(saved_lock);
    if (active) {
        const saved_screen_saver restore = saved.saved ? saved : saved_screen_saver{};
        XSetScreenSaver(display.get(), restore.timeout, restore.interval, restore.prefer_blanking,
                        restore.allow_exposures);
        saved = saved_screen_saver{};
    } else {
        // Only the first switch-off saves: with a timeout of 600 it stores 600 and sets 0, and a
        // second one reads 0 and leaves the 600 in place.
        if (!saved.saved && timeout != 0) saved = saved_screen_saver{true, timeout, interval, blanking, exposures};
        XSetScreenSaver(display.get(), 0, interval, blanking, exposures);
    }
    // Waits until the server has processed the request.
    XSync(display.get(), False);
    return true;
}

bool kvn_screen_saver::set_display_sleep_allowed(bool allowed) {
    kvn_x_display display(XOpenDisplay(nullptr));
    if (!display) return false;
    int event_base = 0;
    int error_base = 0;
    if (!DPMSQueryExtension(display.get(), &event_base, &error_base) || !DPMSCapable(display.get())) return true;
    const Status done = allowed ? DPMSEnable(display.get()) : DPMSDisable(display.get());
    XSync(display.get(), False);
    return done != 0;
}
