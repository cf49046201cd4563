/*
 * Reads stored settings at the moment of the call and turns them into a wheel sign, a GL swap
 * interval or screen saver requests, keeping no copy between calls.
 */
#include "foundation/config/kvn_desktop_settings.h"

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_report.h"
#include "platform/display/kvn_screen_saver.h"
#include "platform/display/kvn_swap_interval.h"

bool is_mousewheel_reversed(kvn_config& config) { return config.get(kvn_settings::windows_misc_reverse_mousewheel); }

float get_wheel_direction(kvn_config& config) { return is_mousewheel_reversed(config) ? -1.0f : 1.0f; }

void apply_vsync_setting(kvn_config& config) {
    const bool vsync = config.get(kvn_settings::performance_vsync);
    if (kvn_swap_interval::supported()) kvn_swap_interval::set(vsync ? 1 : 0);
}

void set_power_management(kvn_config& config, bool on) {
    // The setting matters only for switching off; switching back on ignores it, so a setting
    // cleared in between does not block the restoring.
    if (!on && !config.get(kvn_settings::stability_power_management)) return;
    if (!kvn_screen_saver::available()) {
        log_info_once("Screen saver and display power settings are not available on this system");
        return;
    }
    if (!kvn_screen_saver::set_screen_saver_active(on)) KVN_ERROR("S013: Cannot set screen saver");
    // Tried even when the screen saver call failed.
    if (!kvn_screen_saver::set_display_sleep_allowed(on))
        KVN_ERROR("S014: Cannot set display power off prevention flag");
}

void setup_keyboard(bool) {}
