/*
 * Binds a muParser instance to the owner's variables and to the receiver values. The constructor
 * registers the functions once, compile sets a text and binds the variables, and evaluate then
 * reads the bound fields as they stand at that moment. Parser exceptions leave both calls as the
 * class's own error type.
 */
#include "widgetkinds/routes/kvn_route_formula.h"

#include <cmath>

#include "foundation/math/kvn_muparser.h"

namespace {

// std::ceil is overloaded; the parser needs one plain function of double.
double ceiling(double v) { return std::ceil(v); }
// The result takes the sign of a: mod(-7, 3) gives -1.
double remainder_of(double a, double b) { return std::fmod(a, b); }
double clamp_to(double v, double lo, double hi) {
    // The upper limit is tested first, so clamp(5, 3, 1) gives 1; NaN fails both tests and passes
    // through.
    if (v > hi) return hi;
    if (lo > v) return lo;
    return v;
}

// data: the formula's pointer to the services (the pointer may be null).
double read_input(const void* data, kvn_route_services::device receiver, double a, double b) {
    const auto* inputs = *static_cast<const kvn_route_services* const*>(data);
    if (!inputs) return 0.0;
    // Out-of-range keys name no key pair of any receiver.
    if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) > 2.0e9 || std::fabs(b) > 2.0e9) return 0.0;
    // Keys lose their fraction towards zero (60.9 asks for 60). The limit of 2.0e9 above keeps
    // both casts inside the 32-bit range.
    const float value = inputs->last_value(receiver, static_cast<std::int32_t>(std::trunc(a)),
                                           static_cast<std::int32_t>(std::trunc(b)));
    return value == kvn_route_services::no_value ? 0.0 : static_cast<double>(value);
}

double midi_value(void* data, double a, double b) { return read_input(data, kvn_route_services::device::midi, a, b); }
double keyboard_value(void* data, double a, double b) {
    return read_input(data, kvn_route_services::device::keyboard, a, b);
}
double wii_value(void* data, double a, double b) { return read_input(data, kvn_route_services::device::wii, a, b); }
// A single argument: dmx(12) asks for the key pair 0, 12.
double dmx_value(void* data, double n) { return read_input(data, kvn_route_services::device::dmx, 0.0, n); }

}  // namespace

kvn_route_formula::kvn_route_formula(const kvn_route_services* inputs, variables bound)
    : parser_(std::make_unique<mu::Parser>()), inputs_(inputs), bound_(bound) {
    define_functions();
}

// Defined here because mu::Parser is only forward declared in the header.
kvn_route_formula::~kvn_route_formula() = default;

void kvn_route_formula::define_functions() {
    parser_->DefineFun("ceil", ceiling, true);
    parser_->DefineFun("mod", remainder_of, true);
    parser_->DefineFun("clamp", clamp_to, true);
    // muParser wants a user data address that is not null: the member
    // holding the services, which the readers only read.
    void* data = static_cast<void*>(&inputs_);
    // The false keeps muParser from folding a call with constant arguments, which would freeze
    // midi(1, 2) at its first value.
    parser_->DefineFunUserData("midi", midi_value, data, false);
    parser_->DefineFunUserData("keyboard", keyboard_value, data, false);
    parser_->DefineFunUserData("wii", wii_value, data, false);
    parser_->DefineFunUserData("dmx", dmx_value, data, false);
}

std::string kvn_route_formula::without_comment(const std::string& text) {
    const auto comment = text.find("//");
    return comment == std::string::npos ? text : text.substr(0, comment);
}

void kvn_route_formula::compile(const std::string& text) {
    try {
        parser_->SetExpr(without_comment(text));
        parser_->DefineVar("x", bound_.x);
        parser_->DefineVar("millis", bound_.millis);
        parser_->DefineVar("delta", bound_.delta);
        // muParser parses on the first evaluation, so syntax errors show up here; the result is
        // dropped.
        parser_->Eval();
    } catch (const mu::Parser::exception_type& fault) {
        throw error(fault.GetMsg());
    }
}

double kvn_route_formula::evaluate() {
    try {
        return parser_->Eval();
    } catch (const mu::Parser::exception_type& fault) {
        throw error(fault.GetMsg());
    }
}
