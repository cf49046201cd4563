/*
 * Lets scripts send PTZ camera commands to an open media. The ptz method locks the media, checks
 * that it supports PTZ, collects the numbers after the command and looks up name and count in a
 * fixed table before anything is sent. The order of these checks decides which error text a script
 * sees, and whether it gets false or an exception.
 */
#include "script/duk_proxy_media.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "script/kvn_script_args.h"
#include "script/kvn_script_binding.h"
#include "script/kvn_script_heap.h"

namespace {
namespace media_methods {

using args = kvn_script_args;

// A PTZ command with its number of values; preset: value 0 is a preset
// number, whose fraction is dropped.
struct ptz_row {
    const char* command;
    std::size_t values;
    bool preset;
};

// The table is the list of what may be sent: a command missing here is refused even if the media
// would know it. Preset rows need at least one value, because ptz then changes value 0.
constexpr std::array<ptz_row, 17> ptz_rows = {{
    {"ptz_auto_focus", 0, false},
    {"ptz_white_balance_auto", 0, false},
    {"ptz_white_balance_indoor", 0, false},
    {"ptz_white_balance_outdoor", 0, false},
    {"ptz_white_balance_oneshot", 0, false},
    {"ptz_exposure_auto", 0, false},
    {"ptz_zoom", 1, false},
    {"ptz_zoom_speed", 1, false},
    {"ptz_store_preset", 1, true},
    {"ptz_focus", 1, false},
    {"ptz_focus_speed", 1, false},
    {"ptz_exposure_manual", 1, false},
    {"ptz_recall_preset", 2, true},
    {"ptz_pan_tilt", 2, false},
    {"ptz_pan_tilt_speed", 2, false},
    {"ptz_white_balance_manual", 2, false},
    {"ptz_exposure_manual_v2", 3, false},
}};

// The row of command with that many values, or null.
const ptz_row* find_row(const std::string& command, std::size_t values) {
    // Name and count must both match, so ptz_zoom with two values finds no row.
    const auto found = std::find_if(ptz_rows.begin(), ptz_rows.end(),
                                    [&](const ptz_row& row) { return row.values == values && command == row.command; });
    return found == ptz_rows.end() ? nullptr : &*found;
}

duk_proxy_media& self(duk_context* ctx) {
    return kvn_script_binding::self<duk_proxy_media>(ctx, duk_proxy_media::class_name);
}

duk_ret_t push_boolean(duk_context* ctx, bool value) {
    duk_push_boolean(ctx, value);
    return 1;
}

duk_ret_t isvalid(duk_context* ctx) { return push_boolean(ctx, self(ctx).isvalid()); }

// The values after the command, each a number (anything else 0) rounded
// to single precision.
std::vector<float> ptz_values(duk_context* ctx) {
    std::vector<float> values;
    // Position 0 holds the command. A value that isn't a number still takes its place as 0, so it
    // counts towards the number of values.
    for (duk_idx_t position = 1; position < duk_get_top(ctx); ++position)
        values.push_back(duk_is_number(ctx, position) ? static_cast<float>(duk_get_number(ctx, position)) : 0.0f);
    return values;
}

duk_ret_t ptz(duk_context* ctx) {
    // The strong reference keeps the media alive until the command has returned.
    const std::shared_ptr<kvn_cached_media> media = self(ctx).lock();
    if (!media) {
        kvn_script_heap::set_last_error(ctx, "JS002: ptz: no media");
        return push_boolean(ctx, false);
    }
    // This test comes before args::check, so a call without arguments gives false instead of
    // throwing.
    if (duk_get_top(ctx) == 0) {
        kvn_script_heap::set_last_error(ctx, "JS001: ptz: not enough arguments");
        return push_boolean(ctx, false);
    }
    args::check(ctx, {args::type::c_string});
    const std::string command = args::string(ctx, 0);
    const bool supported = media->ptz_is_supported();
    // The query is answered before the support test, so asking a media without PTZ gives false and
    // sets no error.
    if (command == "ptz_is_supported") return push_boolean(ctx, supported);
    if (!supported) {
        kvn_script_heap::set_last_error(ctx, "JS003: ptz: media has no ptz support");
        return push_boolean(ctx, false);
    }
    std::vector<float> values = ptz_values(ctx);
    const ptz_row* row = find_row(command, values.size());
    // A wrong name or count gives false without setting an error text.
    if (!row) return push_boolean(ctx, false);
    // Truncation goes towards zero, so 3.7 becomes 3. The second value of ptz_recall_preset keeps
    // its fraction.
    if (row->preset) values[0] = std::trunc(values[0]);
    return push_boolean(ctx, media->ptz_command(wxString::FromUTF8(command), values));
}

}  // namespace media_methods
}  // namespace

void register_duk_proxy_media(duk_context* ctx) {
    using binding = kvn_script_binding;
    binding::register_class(ctx, duk_proxy_media::class_name, nullptr,
                            {{"isvalid", binding::call<media_methods::isvalid>, 0},
                             {"ptz", binding::call<media_methods::ptz>, DUK_VARARGS}},
                            {});
}
