/*
 * Carries script calls to a preload clip in two layers: the proxy's methods act on the clip, and
 * the small Duktape functions after them unpack and answer the call. A call enters through
 * binding::call, recovers its proxy from "this", has any arguments checked and read, runs the
 * proxy method and pushes the result if there is one. The methods ask the weak reference for the
 * clip on each call, so nothing here holds a clip between calls. register_duk_proxy_preload has to
 * run on a heap before proxies are pushed there, since it supplies their prototype.
 */
#include "script/duk_proxy_preload.h"

#include "foundation/system/kvn_no_index.h"
#include "preload/kvn_preloadscanvas.h"
#include "script/kvn_script_args.h"
#include "script/kvn_script_binding.h"
#include "script/kvn_script_services.h"

void duk_proxy_preload::clear_media() {
    if (kvn_preloadclip* preload = preload_.target()) preload->set_media(nullptr, true);
}

void duk_proxy_preload::set_media(const std::string& file_name) {
    kvn_preloadclip* preload = preload_.target();
    if (!preload) return;
    // The null test keeps a refused file apart from clearing: handing that null on would be the
    // very call clear_media makes.
    if (kvn_cached_media* media = services_.open_media(wxString::FromUTF8(file_name))) preload->set_media(media, true);
}

void duk_proxy_preload::set_name(const std::string& title) {
    if (kvn_preloadclip* preload = preload_.target()) preload->set_title(wxString::FromUTF8(title));
}

std::string duk_proxy_preload::get_name() const {
    const kvn_preloadclip* preload = preload_.target();
    wxString name;
    // An empty name has two causes that a script cannot tell apart: no clip, or a clip for which
    // get_display_name returned false.
    if (!preload || !preload->get_display_name(name)) return {};
    return std::string(name.utf8_str());
}

bool duk_proxy_preload::add_preload() {
    kvn_preloadclip* preload = preload_.target();
    return preload && static_cast<bool>(preload->play(0, 0));
}

bool duk_proxy_preload::trigger_preload() {
    kvn_preloadclip* preload = preload_.target();
    return preload && static_cast<bool>(preload->trigger());
}

bool duk_proxy_preload::get_activated() const {
    const kvn_preloadclip* preload = preload_.target();
    return preload && preload->is_activated();
}

void duk_proxy_preload::set_activated(bool on) {
    kvn_preloadscanvas* canvas = services_.preloads_canvas();
    if (!canvas) return;
    // Switching off needs no clip and does not compare the selection with this proxy's own clip:
    // if another preload is selected, that one is deselected too.
    if (!on) {
        canvas->select_preload(kvn_no_index);
        return;
    }
    // The place index is read at the moment of the call, so a clip renumbered since the proxy was
    // made is selected at its present place.
    if (const kvn_preloadclip* preload = preload_.target())
        canvas->select_preload(static_cast<int>(preload->get_place_index()));
}

std::int32_t duk_proxy_preload::get_layer_position() const {
    const kvn_preloadclip* preload = preload_.target();
    return preload ? preload->get_layer_placement() : kvn_no_index;
}

std::int32_t duk_proxy_preload::get_track_position() const {
    const kvn_preloadclip* preload = preload_.target();
    return preload ? preload->get_track_placement() : kvn_no_index;
}

void duk_proxy_preload::set_layer_position(std::int32_t choice) {
    if (kvn_preloadclip* preload = preload_.target()) preload->set_layer_placement(choice);
}

void duk_proxy_preload::set_track_position(std::int32_t choice) {
    if (kvn_preloadclip* preload = preload_.target()) preload->set_track_placement(choice);
}

namespace {
namespace preload_methods {

using args = kvn_script_args;

// Throws kvn_script_error when "this" is not a bound duk_proxy_preload object, so the callers
// below must run under binding::call, which turns the exception into a script error.
duk_proxy_preload& self(duk_context* ctx) {
    return kvn_script_binding::self<duk_proxy_preload>(ctx, duk_proxy_preload::class_name);
}

// The length goes along so that text with a zero byte inside is pushed whole. Returning 1 tells
// Duktape that the top of the stack is the result; a function that returns 0 gives the script
// undefined.
duk_ret_t push_string(duk_context* ctx, const std::string& text) {
    duk_push_lstring(ctx, text.data(), text.size());
    return 1;
}

duk_ret_t push_boolean(duk_context* ctx, bool value) {
    duk_push_boolean(ctx, value);
    return 1;
}

duk_ret_t push_number(duk_context* ctx, double value) {
    duk_push_number(ctx, value);
    return 1;
}

duk_ret_t clear_media(duk_context* ctx) {
    self(ctx).clear_media();
    return 0;
}

duk_ret_t set_media(duk_context* ctx) {
    duk_proxy_preload& proxy = self(ctx);
    // args::string yields "" for a value that is no string, so without this check set_media(5)
    // would go on to open an empty file name.
    args::check(ctx, {args::type::string});
    proxy.set_media(args::string(ctx, 0));
    return 0;
}

duk_ret_t set_name(duk_context* ctx) {
    duk_proxy_preload& proxy = self(ctx);
    args::check(ctx, {args::type::string});
    proxy.set_name(args::string(ctx, 0));
    return 0;
}

duk_ret_t get_name(duk_context* ctx) { return push_string(ctx, self(ctx).get_name()); }

duk_ret_t add_preload(duk_context* ctx) { return push_boolean(ctx, self(ctx).add_preload()); }

duk_ret_t trigger_preload(duk_context* ctx) { return push_boolean(ctx, self(ctx).trigger_preload()); }

duk_ret_t get_activated(duk_context* ctx) { return push_boolean(ctx, self(ctx).get_activated()); }

duk_ret_t set_activated(duk_context* ctx) {
    duk_proxy_preload& proxy = self(ctx);
    args::check(ctx, {args::type::boolean});
    proxy.set_activated(args::boolean(ctx, 0));
    return 0;
}

duk_ret_t get_layer_position(duk_context* ctx) { return push_number(ctx, self(ctx).get_layer_position()); }

duk_ret_t get_track_position(duk_context* ctx) { return push_number(ctx, self(ctx).get_track_position()); }

duk_ret_t set_layer_position(duk_context* ctx) {
    duk_proxy_preload& proxy = self(ctx);
    // The int32 check lets any number through and args::int32 then fits it: 2.7 arrives as 2,
    // 3000000000 as 2147483647.
    args::check(ctx, {args::type::int32});
    proxy.set_layer_position(args::int32(ctx, 0));
    return 0;
}

duk_ret_t set_track_position(duk_context* ctx) {
    duk_proxy_preload& proxy = self(ctx);
    args::check(ctx, {args::type::int32});
    proxy.set_track_position(args::int32(ctx, 0));
    return 0;
}

}  // namespace preload_methods
}  // namespace

void register_duk_proxy_preload(duk_context* ctx) {
    using binding = kvn_script_binding;
    // With a null constructor no global is made, so scripts cannot create these objects with
    // "new". The counts fix the argument stack: Duktape fills missing arguments with undefined and
    // drops surplus ones.
    binding::register_class(ctx, duk_proxy_preload::class_name, nullptr,
                            {{"clear_media", binding::call<preload_methods::clear_media>, 0},
                             {"set_media", binding::call<preload_methods::set_media>, 1},
                             {"set_name", binding::call<preload_methods::set_name>, 1},
                             {"get_name", binding::call<preload_methods::get_name>, 0},
                             {"add_preload", binding::call<preload_methods::add_preload>, 0},
                             {"trigger_preload", binding::call<preload_methods::trigger_preload>, 0},
                             {"get_activated", binding::call<preload_methods::get_activated>, 0},
                             {"set_activated", binding::call<preload_methods::set_activated>, 1},
                             {"get_layer_position", binding::call<preload_methods::get_layer_position>, 0},
                             {"get_track_position", binding::call<preload_methods::get_track_position>, 0},
                             {"set_layer_position", binding::call<preload_methods::set_layer_position>, 1},
                             {"set_track_position", binding::call<preload_methods::set_track_position>, 1}},
                            {});
}
