/*
 * Implements the script object kvn and the two global print functions. A typical method first
 * checks its "this", then its arguments, then reaches the program through the services of the heap
 * that runs the script, and pushes one result. The object itself carries no data, so state lives
 * in the program, not here. Lookups such as widget, grabber, preload and media wrap what they find
 * in a proxy object, and do so even when nothing was found, so a script gets an object in either
 * case.
 */
#include "script/duk_proxy_kvn.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "foundation/system/kvn_shell_state.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_io_values.h"
#include "io/kvn_iobase.h"
#include "io/kvn_iomapline.h"
#include "net/kvn_pjlink.h"
#include "net/osc/kvn_osc_packet_buffers.h"
#include "net/osc/kvn_osc_sender.h"
#include "preload/kvn_preloadscanvas.h"
#include "script/duk_proxy_grabber.h"
#include "script/duk_proxy_media.h"
#include "script/duk_proxy_playlist.h"
#include "script/duk_proxy_preload.h"
#include "script/duk_proxy_widget.h"
#include "script/kvn_script_args.h"
#include "script/kvn_script_binding.h"
#include "script/kvn_script_heap.h"
#include "script/kvn_script_osc_bundle.h"
#include "script/kvn_script_services.h"
#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {

using args = kvn_script_args;
using binding = kvn_script_binding;

constexpr const char* class_name = "duk_proxy_kvn";

// The kvn object holds nothing; a method still needs one as "this".
struct kvn_native {};

// The services come from the heap that owns ctx, so no global pointer to the program is needed
// here.
kvn_script_services& services(duk_context* ctx) { return kvn_script_heap::of(ctx).services(); }

// The native object is dropped because it is empty; the call matters for its check. Methods and
// properties make it before they read arguments or touch the program, while the two print
// functions are globals and have no "this" to check.
void require_self(duk_context* ctx) { binding::self<kvn_native>(ctx, class_name); }

// Pushes the result and returns 1, which tells Duktape that the value on top of the stack is the
// return value. Callers can therefore end with "return push_number(...)".
duk_ret_t push_number(duk_context* ctx, double value) {
    duk_push_number(ctx, value);
    return 1;
}

duk_ret_t push_boolean(duk_context* ctx, bool value) {
    duk_push_boolean(ctx, value);
    return 1;
}

duk_ret_t construct(duk_context* ctx) {
    binding::require_constructor_call(ctx);
    // The empty object is attached under class_name, the same name require_self asks for; the two
    // must stay equal. Returning 0 afterwards makes "new" yield the "this" object prepared here.
    binding::attach_this(ctx, class_name, std::make_shared<kvn_native>());
    return 0;
}

// ---- global functions -------------------------------------------------------------

duk_ret_t print_console(duk_context* ctx) {
    args::check(ctx, {args::type::any});
    // The newline is added here, so each call ends its own line in the console; the status line
    // below gets the text without one.
    services(ctx).print_to_script_console(args::text_form(ctx, 0) + "\n");
    return 0;
}

duk_ret_t print_statusline(duk_context* ctx) {
    args::check(ctx, {args::type::any});
    services(ctx).print_statusline(args::text_form(ctx, 0));
    return 0;
}

// ---- properties -------------------------------------------------------------------

duk_ret_t width(duk_context* ctx) {
    require_self(ctx);
    return push_number(ctx, kvn_shell::canvas_width());
}

duk_ret_t height(duk_context* ctx) {
    require_self(ctx);
    return push_number(ctx, kvn_shell::canvas_height());
}

duk_ret_t outwidth(duk_context* ctx) {
    require_self(ctx);
    // The outwidth and outheight properties read the render size (index 0 the width, index 1 the
    // height), whereas width and height read the canvas size. The two pairs come from different
    // sources and need not agree.
    return push_number(ctx, services(ctx).render_size()[0]);
}

duk_ret_t outheight(duk_context* ctx) {
    require_self(ctx);
    return push_number(ctx, services(ctx).render_size()[1]);
}

duk_ret_t millis(duk_context* ctx) {
    require_self(ctx);
    // Scripts see the time as a signed 32-bit number of milliseconds, which holds up to
    // 2147483647, about 24.8 days.
    return push_number(ctx, static_cast<std::int32_t>(kvn_shell::engine_time_ms()));
}

duk_ret_t framecounter(duk_context* ctx) {
    require_self(ctx);
    return push_number(ctx, kvn_shell::frame_counter());
}

// ---- inputs -----------------------------------------------------------------------

// The named receiver's last value of the key pair; 0 without one.
double last_value(duk_context* ctx, const char* receiver_name, std::int32_t keyA, std::int32_t keyB) {
    // Both steps may come back empty, the set of receivers and the one with this name. Either case
    // reads as 0 rather than as a script error.
    kvn_io_receivers* receivers = services(ctx).io_receivers();
    const kvn_iobase* receiver = receivers ? receivers->find(receiver_name) : nullptr;
    if (!receiver) return 0.0;
    const float value = receiver->get_last_value(keyA, keyB);
    // The receiver answers no_key when it has no value for the pair. The constant is converted to
    // float first so that both sides are rounded alike. A script can't tell this case from a real
    // value of 0.
    return value == static_cast<float>(kvn_iomapline::no_key) ? 0.0 : static_cast<double>(value);
}

duk_ret_t dmx(duk_context* ctx) {
    require_self(ctx);
    args::check(ctx, {args::type::int32});
    // DMX values are looked up by one number, so the first key is fixed at 0 and the script's
    // argument is the second: dmx(5) reads the pair 0, 5.
    return push_number(ctx, last_value(ctx, "dmx", 0, args::int32(ctx, 0)));
}

duk_ret_t midi(duk_context* ctx) {
    require_self(ctx);
    args::check(ctx, {args::type::int32, args::type::int32});
    return push_number(ctx, last_value(ctx, "midi", args::int32(ctx, 0), args::int32(ctx, 1)));
}

duk_ret_t keyboard(duk_context* ctx) {
    require_self(ctx);
    args::check(ctx, {args::type::int32, args::type::int32});
    return push_number(ctx, last_value(ctx, "keyboard", args::int32(ctx, 0), args::int32(ctx, 1)));
}

// ---- outputs ----------------------------------------------------------------------

duk_ret_t send_dmx(duk_context* ctx) {
    require_self(ctx);
    args::check(ctx, {args::type::int32, args::type::int32});
    kvn_io_receivers* receivers = services(ctx).io_receivers();
    // Without receivers the && stops before anything is sent and the script gets false. The
    // argument types have been checked by then, so misuse throws whether or not there are
    // receivers.
    return push_boolean(ctx, receivers && send_dmx_value(*receivers, args::int32(ctx, 0), args::int32(ctx, 1)));
}

duk_ret_t send_midi(duk_context* ctx) {
    require_self(ctx);
    args::check(ctx, {args::type::int32, args::type::int32, args::type::single});
    kvn_io_receivers* receivers = services(ctx).io_receivers();
    return push_boolean(
        ctx, receivers && send_midi_value(*receivers, args::int32(ctx, 0), args::int32(ctx, 1), args::single(ctx, 2)));
}

duk_ret_t send_osc(duk_context* ctx) {
    require_self(ctx);
    kvn_script_services& program = services(ctx);
    kvn_script_osc_bundle::destination to;
    // The packet is written straight into this buffer, and its capacity below is derived from the
    // same configuration. Take both from one config, or the limit given to build may not fit the
    // buffer.
    char* buffer = osc_thread_packet_buffer(program.config());
    // The arguments vary in number and kind, so build reads them from the stack itself instead of
    // args::check. It also fills in the destination and receives the engine time; an empty result
    // means no packet was made.
    const std::optional<std::size_t> size =
        kvn_script_osc_bundle::build(ctx, static_cast<std::uint64_t>(kvn_shell::engine_time_ms()), buffer,
                                     osc_packet_capacity(program.config()), to);
    // Duktape turns a negative return value into a thrown error, so this is the path on which the
    // script sees an exception.
    if (!size) return -1;  // the engine's "error (rc -1)"
    // With no sender the packet is dropped, and the script gets undefined just as it does after a
    // send.
    if (kvn_osc_sender* sender = program.osc_sender()) sender->send_to_host(to.host, to.port, buffer, *size);
    return 0;
}

// The name of a screenshot: the script's, or one of the frame's.
std::string screenshot_name(const std::string& file) {
    // In frame 120 an empty name becomes kvn_jsscreenshot_120.png. Two unnamed requests in the
    // same frame get the same name, so scripts that take several must name them.
    return file.empty() ? "kvn_jsscreenshot_" + std::to_string(kvn_shell::frame_counter()) + ".png" : file;
}

duk_ret_t makescreenshot(duk_context* ctx) {
    require_self(ctx);
    args::check(ctx, {args::type::c_string});
    // A request without a section passes four zeros in its place; the method below fills the same
    // four numbers from the script.
    services(ctx).request_screenshot(screenshot_name(args::string(ctx, 0)), {0, 0, 0, 0});
    return 0;
}

duk_ret_t makesectionscreenshot(duk_context* ctx) {
    require_self(ctx);
    args::check(ctx,
                {args::type::c_string, args::type::int32, args::type::int32, args::type::int32, args::type::int32});
    // The four numbers go on in the script's order and without a range check here.
    const std::array<int, 4> section = {args::int32(ctx, 1), args::int32(ctx, 2), args::int32(ctx, 3),
                                        args::int32(ctx, 4)};
    services(ctx).request_screenshot(screenshot_name(args::string(ctx, 0)), section);
    return 0;
}

// Runs one projector command, written in upper or lower case, on a client that exists for this
// call alone. It gives false for an unknown command as well as for one that the client reports as
// failed.
bool run_pjlink(const std::string& command, const std::string& host, const std::string& authentication) {
    std::string word = command;
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    using operation = bool (kvn_pjlink::*)();
    // Each word maps to a member function of the client, and all of them share one signature. A
    // new command needs an entry in lower case, since the search compares the lowered word, and a
    // larger array size.
    static constexpr std::array<std::pair<const char*, operation>, 6> operations = {{
        {"on", &kvn_pjlink::power_on},
        {"off", &kvn_pjlink::power_off},
        {"avmute_on", &kvn_pjlink::avmute_on},
        {"avmute_off", &kvn_pjlink::avmute_off},
        {"vmute_on", &kvn_pjlink::vmute_on},
        {"vmute_off", &kvn_pjlink::vmute_off},
    }};
    const auto found =
        std::find_if(operations.begin(), operations.end(), [&](const auto& entry) { return word == entry.first; });
    // An unknown word ends here, before a client is made or a host is set.
    if (found == operations.end()) return false;
    kvn_pjlink client;
    client.set_target(host, kvn_pjlink::default_port, kvn_pjlink::protocol_pjlink, authentication);
    return (client.*(found->second))();
}

duk_ret_t pjlink(duk_context* ctx) {
    require_self(ctx);
    args::check(ctx, {args::type::c_string, args::type::c_string, args::type::c_string});
    // The wait for the projector does not count against the script's time.
    kvn_script_heap& heap = kvn_script_heap::of(ctx);
    // The clock is read before and after the command and the difference is added to the deadline:
    // started at 5000 and done at 8000, the script gets 3000 ms more. The extension is made for a
    // failed command too, since that can wait just as long.
    const std::int64_t started = heap.services().monotonic_ms();
    const bool sent = run_pjlink(args::string(ctx, 0), args::string(ctx, 1), args::string(ctx, 2));
    heap.extend_deadline(heap.services().monotonic_ms() - started);
    return push_boolean(ctx, sent);
}

duk_ret_t widget(duk_context* ctx) {
    require_self(ctx);
    args::check(ctx, {args::type::c_string});
    kvn_wptr<kvn_widget> target;
    {
        // The address context is held for the lookup and released at the end of this block, before
        // the proxy is made. If there is no registry, target stays empty and the proxy is built
        // around an empty reference.
        kvn_addresscontext_ref use;
        if (kvn_widgetregistry* registry = services(ctx).registry())
            target = registry->resolve_address(wxString::FromUTF8(args::string(ctx, 0)));
    }
    binding::push_object(ctx, duk_proxy_widget::class_name, std::make_shared<duk_proxy_widget>(std::move(target)));
    return 1;
}

duk_ret_t grabber(duk_context* ctx) {
    require_self(ctx);
    args::check(ctx, {args::type::c_string});
    kvn_wptr<kvn_keystone2element> element =
        services(ctx).find_keystone_element(wxString::FromUTF8(args::string(ctx, 0)));
    // An unknown name still gives an object; its isvalid is then false and its sizes are 0.
    binding::push_object(ctx, duk_proxy_grabber::class_name, std::make_shared<duk_proxy_grabber>(std::move(element)));
    return 1;
}

// The preload of place number place (from 1) of the current bank, which
// grows to reach it; empty for place 0, a negative place or one past the
// bank's largest.
kvn_wptr<kvn_preloadclip> preload_of_place(kvn_script_services& program, std::int32_t place) {
    kvn_preloadscanvas* canvas = program.preloads_canvas();
    // The test for place < 1 comes before the cast, so a negative number can't pass as a large
    // unsigned one.
    if (!canvas || place < 1 || static_cast<std::uint32_t>(place) > kvn_preloadscanvas::max_places) return {};
    // Scripts count places from 1 and the canvas from 0, so place 1 asks for index 0.
    return canvas->get_preload_at(static_cast<unsigned>(place - 1));
}

duk_ret_t preload(duk_context* ctx) {
    require_self(ctx);
    args::check(ctx, {args::type::int32});
    kvn_script_services& program = services(ctx);
    binding::push_object(ctx, duk_proxy_preload::class_name,
                         std::make_shared<duk_proxy_preload>(preload_of_place(program, args::int32(ctx, 0)), program));
    return 1;
}

duk_ret_t playlist(duk_context* ctx) {
    require_self(ctx);
    // Each call makes a new proxy, but they all act on the program's current playlist.
    binding::push_object(ctx, duk_proxy_playlist::class_name, std::make_shared<duk_proxy_playlist>(services(ctx)));
    return 1;
}

duk_ret_t media(duk_context* ctx) {
    require_self(ctx);
    args::check(ctx, {args::type::c_string});
    std::weak_ptr<kvn_cached_media> found = services(ctx).find_media(wxString::FromUTF8(args::string(ctx, 0)));
    // The proxy takes over a weak reference, so holding it in a script variable does not keep the
    // media open.
    binding::push_object(ctx, duk_proxy_media::class_name, std::make_shared<duk_proxy_media>(std::move(found)));
    return 1;
}

}  // namespace

void register_duk_proxy_kvn(duk_context* ctx) {
    binding::register_function(ctx, "print_console", binding::call<print_console>, 1);
    binding::register_function(ctx, "print_statusline", binding::call<print_statusline>, 1);
    // The number beside a method is its argument count: Duktape fills missing arguments with
    // undefined and drops extra ones, so it must match the list the method checks. send_osc uses
    // DUK_VARARGS to keep the real count on the stack. Properties take no arguments and have no
    // number.
    binding::register_class(ctx, class_name, binding::call<construct>,
                            {{"dmx", binding::call<dmx>, 1},
                             {"midi", binding::call<midi>, 2},
                             {"keyboard", binding::call<keyboard>, 2},
                             {"send_dmx", binding::call<send_dmx>, 2},
                             {"send_midi", binding::call<send_midi>, 3},
                             {"send_osc", binding::call<send_osc>, DUK_VARARGS},
                             {"makescreenshot", binding::call<makescreenshot>, 1},
                             {"makesectionscreenshot", binding::call<makesectionscreenshot>, 5},
                             {"pjlink", binding::call<pjlink>, 3},
                             {"widget", binding::call<widget>, 1},
                             {"grabber", binding::call<grabber>, 1},
                             {"preload", binding::call<preload>, 1},
                             {"playlist", binding::call<playlist>, 0},
                             {"media", binding::call<media>, 1}},
                            {{"width", binding::call<width>},
                             {"height", binding::call<height>},
                             {"outwidth", binding::call<outwidth>},
                             {"outheight", binding::call<outheight>},
                             {"millis", binding::call<millis>},
                             {"framecounter", binding::call<framecounter>}});
}
