/*
 * Gives scripts the pixels of a mapping element's last grab. The proxy methods look the element up
 * through the weak reference on each call, so a script can go on using a handle whose element is
 * gone. The wrappers below take the proxy from "this" and turn its answers into Duktape values.
 */
#include "script/duk_proxy_grabber.h"

#include <algorithm>
#include <utility>

#include "script/kvn_script_binding.h"

namespace {

// The element's grab size, 0 x 0 without one.
std::pair<int, int> element_grab_size(const kvn_keystone2element* element) {
    if (!element) return {0, 0};
    const auto [width, height] = element->get_grab_size();
    // A negative size counts as 0, so the product in getData can't turn into a huge unsigned
    // number.
    return {std::max(width, 0), std::max(height, 0)};
}

}  // namespace

std::int32_t duk_proxy_grabber::getGrabSizeX() const { return element_grab_size(element_.target()).first; }

std::int32_t duk_proxy_grabber::getGrabSizeY() const { return element_grab_size(element_.target()).second; }

std::vector<std::uint8_t> duk_proxy_grabber::getData() const {
    const kvn_keystone2element* element = element_.target();
    const auto [width, height] = element_grab_size(element);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    // This return also covers a missing element: its size is 0 x 0, so the null pointer is not
    // used below.
    if (data.empty()) return data;
    std::vector<std::uint8_t> grabbed;
    element->get_grabbed_pixels(grabbed);
    // The result keeps the size announced by the getters. For a 2 x 2 grab (16 bytes), 12 grabbed
    // bytes leave the last pixel zero, and a surplus is cut off.
    std::copy_n(grabbed.begin(), std::min(grabbed.size(), data.size()), data.begin());
    return data;
}

namespace {
namespace grabber_methods {

duk_proxy_grabber& self(duk_context* ctx) {
    return kvn_script_binding::self<duk_proxy_grabber>(ctx, duk_proxy_grabber::class_name);
}

duk_ret_t isvalid(duk_context* ctx) {
    duk_push_boolean(ctx, self(ctx).isvalid());
    return 1;
}

duk_ret_t get_grab_size_x(duk_context* ctx) {
    duk_push_int(ctx, self(ctx).getGrabSizeX());
    return 1;
}

duk_ret_t get_grab_size_y(duk_context* ctx) {
    duk_push_int(ctx, self(ctx).getGrabSizeY());
    return 1;
}

// Its arguments are ignored.
duk_ret_t get_data(duk_context* ctx) {
    const std::vector<std::uint8_t> data = self(ctx).getData();
    duk_push_array(ctx);
    for (std::size_t i = 0; i < data.size(); ++i) {
        duk_push_uint(ctx, data[i]);
        // Storing the number also pops it, which leaves the array on top as the return value.
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
    }
    return 1;
}

}  // namespace grabber_methods
}  // namespace

void register_duk_proxy_grabber(duk_context* ctx) {
    using binding = kvn_script_binding;
    binding::register_class(ctx, duk_proxy_grabber::class_name, nullptr,
                            {{"isvalid", binding::call<grabber_methods::isvalid>, 0},
                             {"getGrabSizeX", binding::call<grabber_methods::get_grab_size_x>, 0},
                             {"getGrabSizeY", binding::call<grabber_methods::get_grab_size_y>, 0},
                             {"getData", binding::call<grabber_methods::get_data>, DUK_VARARGS}},
                            {});
}
