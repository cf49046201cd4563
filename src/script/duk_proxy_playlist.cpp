/*
 * Lets scripts drive the playlist. A script call enters through a wrapper in playlist_methods,
 * which finds the proxy behind "this" and checks the argument if there is one; the proxy method
 * then asks the services for the current playlist and passes the operation on. No result goes
 * back, so a script can't tell a call that found no playlist from one that worked.
 */
#include "script/duk_proxy_playlist.h"

#include <memory>

#include "playlist/kvn_playlist.h"
#include "script/kvn_script_args.h"
#include "script/kvn_script_binding.h"
#include "script/kvn_script_heap.h"
#include "script/kvn_script_services.h"

// The pointer is fetched anew for each operation and must not be stored, since the program can
// replace or drop its playlist between two calls. Null means there is none, and the methods below
// then do nothing.
kvn_playlist* duk_proxy_playlist::playlist() const { return services_.playlist(); }

void duk_proxy_playlist::preload_media() {
    if (kvn_playlist* list = playlist()) list->prepare_all();
}

void duk_proxy_playlist::pause() {
    if (kvn_playlist* list = playlist()) list->toggle_pause();
}

void duk_proxy_playlist::play() {
    if (kvn_playlist* list = playlist()) list->play();
}

void duk_proxy_playlist::go_pause(bool held) {
    if (kvn_playlist* list = playlist()) list->hold(held);
}

void duk_proxy_playlist::skiptonext() {
    if (kvn_playlist* list = playlist()) list->skip_to_next();
}

void duk_proxy_playlist::go_next() {
    if (kvn_playlist* list = playlist()) list->go_to_next();
}

void duk_proxy_playlist::go_prev() {
    if (kvn_playlist* list = playlist()) list->go_to_previous();
}

void duk_proxy_playlist::go_first() {
    if (kvn_playlist* list = playlist()) list->go_to_start();
}

void duk_proxy_playlist::navigate_index(std::int32_t cue) {
    // The cue number goes on as the script gave it, with no range check here.
    if (kvn_playlist* list = playlist()) list->reset_all_from(cue);
}

void duk_proxy_playlist::navigate_string(const std::string& name) {
    // Script text is UTF-8 and has to be converted for the playlist's wide strings.
    if (kvn_playlist* list = playlist()) list->go_to_cue_by_name(wxString::FromUTF8(name));
}

namespace {
namespace playlist_methods {

using args = kvn_script_args;
using binding = kvn_script_binding;

duk_proxy_playlist& self(duk_context* ctx) {
    return binding::self<duk_proxy_playlist>(ctx, duk_proxy_playlist::class_name);
}

duk_ret_t construct(duk_context* ctx) {
    binding::require_constructor_call(ctx);
    // A proxy made with "new" gets the services of the heap it is made in, so it acts on the same
    // playlist as one from kvn.playlist().
    binding::attach_this(ctx, duk_proxy_playlist::class_name,
                         std::make_shared<duk_proxy_playlist>(kvn_script_heap::of(ctx).services()));
    return 0;
}

// A method without arguments.
template <void (duk_proxy_playlist::*operation)()>
duk_ret_t plain(duk_context* ctx) {
    (self(ctx).*operation)();
    // Returning 0 gives the script undefined. The operation is a template argument, so each method
    // gets a plain function of its own that Duktape can call.
    return 0;
}

duk_ret_t go_pause(duk_context* ctx) {
    // A wrong "this" is reported before a wrong argument, and both before the playlist is touched,
    // so a misused call changes nothing.
    duk_proxy_playlist& proxy = self(ctx);
    args::check(ctx, {args::type::boolean});
    proxy.go_pause(args::boolean(ctx, 0));
    return 0;
}

duk_ret_t navigate_index(duk_context* ctx) {
    duk_proxy_playlist& proxy = self(ctx);
    args::check(ctx, {args::type::int32});
    proxy.navigate_index(args::int32(ctx, 0));
    return 0;
}

duk_ret_t navigate_string(duk_context* ctx) {
    duk_proxy_playlist& proxy = self(ctx);
    args::check(ctx, {args::type::string});
    proxy.navigate_string(args::string(ctx, 0));
    return 0;
}

}  // namespace playlist_methods
}  // namespace

void register_duk_proxy_playlist(duk_context* ctx) {
    using proxy = duk_proxy_playlist;
    // Methods without an argument need no wrapper of their own, just an entry with plain. One with
    // an argument needs a wrapper that checks it, and the count here must agree with that check.
    binding::register_class(ctx, proxy::class_name, binding::call<playlist_methods::construct>,
                            {{"preload_media", binding::call<playlist_methods::plain<&proxy::preload_media>>, 0},
                             {"pause", binding::call<playlist_methods::plain<&proxy::pause>>, 0},
                             {"play", binding::call<playlist_methods::plain<&proxy::play>>, 0},
                             {"go_pause", binding::call<playlist_methods::go_pause>, 1},
                             {"skiptonext", binding::call<playlist_methods::plain<&proxy::skiptonext>>, 0},
                             {"go_next", binding::call<playlist_methods::plain<&proxy::go_next>>, 0},
                             {"go_prev", binding::call<playlist_methods::plain<&proxy::go_prev>>, 0},
                             {"go_first", binding::call<playlist_methods::plain<&proxy::go_first>>, 0},
                             {"navigate_index", binding::call<playlist_methods::navigate_index>, 1},
                             {"navigate_string", binding::call<playlist_methods::navigate_string>, 1}},
                            {});
}
