/*
 * Compares the engine's rate with each display's refresh rate, or with a medium's frame duration,
 * and logs a quality warning where the division leaves a remainder. Each check first consults its
 * own setting and then gets the engine rate from a shared helper, whose 0 ends the check.
 */
#include "foundation/report/kvn_framerate_warnings.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_monitor_info.h"
#include "foundation/report/kvn_report.h"
#include "foundation/text/kvn_number_text.h"

namespace {

// The engine rate, or 0 after a note when it cannot be compared with.
int valid_engine_rate(kvn_config& cfg) {
    const int rate = cfg.get(kvn_settings::performance_framerate);
    if (rate > 0) return rate;
    log_info_once("Frame rate check skipped: the video engine framerate (" + std::to_string(rate) + ") is not valid");
    return 0;
}

// Rounds to the nearest hundredth: 16.6667 becomes floor(1667.17) / 100 = 16.67.
double two_decimals(double value) { return std::floor(100.0 * value + 0.5) / 100.0; }

}  // namespace

void warn_monitor_framerate_mismatch(kvn_config& cfg) {
    if (!cfg.get(kvn_settings::performance_warn_monitor_framerate_mismatch)) return;
    const int rate = valid_engine_rate(cfg);
    if (rate == 0) return;
    for (const kvn_monitor_info& monitor : enumerate_monitors()) {
        const int refresh = monitor.current_mode.GetRefresh();
        // The rate is the divisor, so the check for 0 above must come first. At a rate of 60, a
        // refresh of 120 passes, while 75 leaves 15 and is reported.
        if (refresh % rate == 0) continue;
        KVN_INFO(wxString("Quality Warning: Display Refresh Rate ") + wxString(monitor.device_name) + " (" +
                 std::to_string(refresh) + "Hz) " + "is not a multiple of the video engine framerate " + "(" +
                 std::to_string(rate) + "Hz)");
    }
}

void warn_media_framerate_mismatch(kvn_config& cfg, double frame_duration_ms, const wxFileName& file_name) {
    if (!cfg.get(kvn_settings::performance_warn_media_framerate_mismatch)) return;
    const int rate = valid_engine_rate(cfg);
    if (rate == 0) return;
    const double engine = two_decimals(1000.0 / rate);
    const double media = two_decimals(frame_duration_ms);
    // The negated form also catches NaN, which "media <= 0.0" would let through.
    if (!(media > 0.0)) return;  // no duration to compare with
    // At an engine rate of 25 the engine's frame lasts 40 ms: a medium of 20 ms leaves 0 and stays
    // silent, one of 33.33 ms leaves 6.67 and is reported.
    if (std::fabs(std::fmod(engine, media)) < DBL_EPSILON) return;
    KVN_INFO(wxString("Quality Warning: Media Frame Rate of ") + file_name.GetFullName() + " ( " +
             wxString::FromUTF8(kvn_number_text::format_double(media)) + " ms per frame ) " +
             "is not a multiple of the video engine framerate " + "( " +
             wxString::FromUTF8(kvn_number_text::format_double(engine)) + " ms per frame )");
}
