/*
 * Gives scripts access to a widget's value, value fade and label. Each Duktape function recovers
 * the proxy from "this", checks and reads its arguments if it takes any, and calls the proxy
 * method, which looks the widget up through the weak reference at that moment. A widget that
 * disappears between two calls therefore shows up as the neutral answer, not as a script error.
 */
#include "script/duk_proxy_widget.h"

#include "foundation/system/kvn_shell_state.h"
#include "script/kvn_script_args.h"
#include "script/kvn_script_binding.h"
#include "widgets/kvn_fade_kind.h"
#include "widgets/kvn_value_fade.h"

float duk_proxy_widget::getValue() const {
    const kvn_widget* widget = widget_.target();
    return widget ? widget->get_value() : -1.0f;
}

void duk_proxy_widget::setValue(float value) {
    if (kvn_widget* widget = widget_.target()) widget->setValue(value);
}

void duk_proxy_widget::animate(double start, double target, double duration, double delta, std::int32_t kind) {
    kvn_widget* widget = widget_.target();
    if (!widget) return;
    // The clock is read once here, so the fade's start time is the moment of the call. The script
    // names the fade kind by the enumerator's number.
    widget->get_value_fade().start(static_cast<double>(kvn_shell::engine_time_ms()), start, target, duration, delta,
                                   static_cast<kvn_fade_kind>(kind));
}

std::string duk_proxy_widget::getStringValue() const {
    const kvn_widget* widget = widget_.target();
    // utf8_str() hands out a temporary buffer; the std::string copies it before the buffer goes.
    return widget ? std::string(widget->get_label().utf8_str()) : std::string();
}

void duk_proxy_widget::setStringValue(const std::string& text) {
    // wxString::FromUTF8 gives an empty string for bytes that are not valid UTF-8, and set_label
    // then receives that.
    if (kvn_widget* widget = widget_.target()) widget->set_label(wxString::FromUTF8(text));
}

namespace {

using args = kvn_script_args;

duk_proxy_widget& self(duk_context* ctx) {
    return kvn_script_binding::self<duk_proxy_widget>(ctx, duk_proxy_widget::class_name);
}

duk_ret_t isvalid(duk_context* ctx) {
    // A widget that is gone gives false here, while a call on an object of another class throws in
    // self().
    duk_push_boolean(ctx, self(ctx).isvalid());
    return 1;
}

duk_ret_t get_value(duk_context* ctx) {
    // The float is widened to a script number, so a stored 0.1 reads back as about 0.100000001.
    duk_push_number(ctx, self(ctx).getValue());
    return 1;
}

duk_ret_t set_value(duk_context* ctx) {
    duk_proxy_widget& proxy = self(ctx);
    args::check(ctx, {args::type::single});
    proxy.setValue(args::single(ctx, 0));
    return 0;
}

duk_ret_t animate(duk_context* ctx) {
    duk_proxy_widget& proxy = self(ctx);
    // All five are tested before any is read. With a string in both the first and the last place,
    // the error names argument 4, as checking runs from the end.
    args::check(ctx,
                {args::type::number, args::type::number, args::type::number, args::type::number, args::type::int32});
    proxy.animate(args::number(ctx, 0), args::number(ctx, 1), args::number(ctx, 2), args::number(ctx, 3),
                  args::int32(ctx, 4));
    return 0;
}

duk_ret_t get_string_value(duk_context* ctx) {
    const std::string text = self(ctx).getStringValue();
    duk_push_lstring(ctx, text.data(), text.size());
    return 1;
}

duk_ret_t set_string_value(duk_context* ctx) {
    duk_proxy_widget& proxy = self(ctx);
    args::check(ctx, {args::type::string});
    proxy.setStringValue(args::string(ctx, 0));
    return 0;
}

}  // namespace

void register_duk_proxy_widget(duk_context* ctx) {
    using binding = kvn_script_binding;
    binding::register_class(ctx, duk_proxy_widget::class_name, nullptr,
                            {{"isvalid", binding::call<isvalid>, 0},
                             {"getValue", binding::call<get_value>, 0},
                             {"setValue", binding::call<set_value>, 1},
                             {"animate", binding::call<animate>, 5},
                             {"getStringValue", binding::call<get_string_value>, 0},
                             {"setStringValue", binding::call<set_string_value>, 1}},
                            {});
}
