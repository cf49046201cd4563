// The binding rules every bound class and function follows: argument types
// without coercion (the highest wrong position named, missing arguments as
// undefined), integer saturation and truncation, constructor calls,
// methods on a prototype, read-only properties, values the print functions
// refuse, and the text form of printed values.
#include <gtest/gtest.h>

#include <string>

#include "script/kvn_script_args.h"
#include "script/kvn_script_error.h"
#include "script/kvn_script_test_fixture.h"

namespace {

using kvn_script_test::script_test;

struct binding_case {
    const char* script;
    const char* expected;  // the value's text form or the error text
};

class ScriptBinding : public script_test {};

TEST_F(ScriptBinding, ChecksArgumentsAndReportsMisuseWithItsTexts) {
    kvn_io_test::test_receiver& dmx = receiver("dmx");
    kvn_io_event value;
    value.value = 0.25f;
    dmx.post_event(0, 3, value);
    receivers->process_all_receivers();
    const binding_case cases[] = {
        // each parameter type, given another type
        {"kvn.dmx('3')", "TypeError: Argument 0: expected int32_t, got string"},
        {"kvn.widget(5)", "TypeError: Argument 0: expected string, got number"},
        {"kvn.widget(5).setValue('x')", "TypeError: Argument 0: expected string, got number"},
        {"kvn.widget('/none').setValue('x')", "TypeError: Argument 0: expected float, got string"},
        {"kvn.widget('/none').animate(0, 1, 2, 'd', 1)", "TypeError: Argument 3: expected double, got string"},
        {"kvn.widget('/none').setStringValue(1)", "TypeError: Argument 0: expected std::string, got number"},
        {"kvn.send_midi(1, 'x', 0.5)", "TypeError: Argument 1: expected int32_t, got string"},
        // several wrong: the highest position is named
        {"kvn.send_midi('a', 1, 'b')", "TypeError: Argument 2: expected float, got string"},
        {"kvn.makesectionscreenshot(1, 'a', null, true, {})", "TypeError: Argument 4: expected int32_t, got object"},
        // missing ones read as undefined
        {"kvn.midi(1)", "TypeError: Argument 1: expected int32_t, got undefined"},
        {"kvn.pjlink()", "TypeError: Argument 2: expected string, got undefined"},
        // the type names
        {"kvn.dmx(null)", "TypeError: Argument 0: expected int32_t, got null"},
        {"kvn.dmx(false)", "TypeError: Argument 0: expected int32_t, got boolean"},
        {"kvn.dmx(Duktape.Pointer('x'))", "TypeError: Argument 0: expected int32_t, got pointer"},
        {"kvn.dmx(Uint8Array.allocPlain(2))", "TypeError: Argument 0: expected int32_t, got buffer"},
        // numbers: fraction dropped, saturated
        {"kvn.dmx(3.9)", "0.250000"},
        {"kvn.dmx(-3.9)", "0.000000"},
        // no new
        {"kvn.constructor()", "TypeError: Constructor must be called with new T()."},
        {"var made = new kvn.constructor(); made.dmx(1)", "0.000000"},
        // a method on a prototype, on another class's object
        {"kvn.constructor.prototype.dmx(1)", "TypeError: Invalid native object for 'this'"},
        {"kvn.widget.call(kvn.widget('/none'), '/x')", "TypeError: Invalid native object for 'this'"},
        {"Object.getPrototypeOf(kvn.widget('/none')).isvalid()", "TypeError: Invalid native object for 'this'"},
        // read-only properties
        {"kvn.width = 5", "TypeError: Property does not have getter or setter."},
        {"try { kvn.millis = 5 } catch (e) {} kvn.millis", "0.000000"},
        // values the print functions refuse
        {"print_console(Uint8Array.allocPlain(2))", "Error: Cannot turn type into DukValue (buffer)"},
    };
    for (const binding_case& entry : cases) EXPECT_EQ(run(entry.script), entry.expected) << entry.script;
}

TEST_F(ScriptBinding, SaturatesIntegersToTheir32BitRange) {
    run("kvn.makesectionscreenshot('a', 1e12, -1e12, 3.9, -3.9)");
    ASSERT_EQ(program.screenshots.size(), 1u);
    EXPECT_EQ(program.screenshots[0].second, (std::array<int, 4>{2147483647, -2147483647 - 1, 3, -3}));
}

TEST_F(ScriptBinding, PrintsTheTextFormOfEveryValue) {
    run("print_console(1/3); print_console('text'); print_console(); print_console(null);"
        "print_console(true); print_console(false); print_console({}); print_console(Duktape.Pointer('p'));"
        "print_console(0.5); print_console('\u00e9\u20ac')");
    const std::vector<std::string> expected = {
        "0.333333\n", "text\n",     "[undefined]\n", "[null]\n",   "[true]\n",
        "[false]\n",  "[object]\n", "[pointer]\n",   "0.500000\n", "\xc3\xa9\xe2\x82\xac\n"};
    EXPECT_EQ(program.console, expected);
    run("print_statusline(2); print_statusline('go')");
    EXPECT_EQ(program.statuslines, (std::vector<std::string>{"2.000000", "go"}));
}

TEST_F(ScriptBinding, KeepsNonAsciiTextBothWays) {
    kvn_io_test::target_widget& label = widget("/kvn/label");
    run("kvn.widget('/kvn/label').setStringValue('Gr\u00fc\u00dfe \u263a')");
    EXPECT_EQ(std::string(label.get_label().utf8_str()),
              "Gr\xc3\xbc\xc3\x9f"
              "e \xe2\x98\xba");
    EXPECT_EQ(run("kvn.widget('/kvn/label').getStringValue().length"), "7.000000");
}

// A light function reaches a native function only from native code: the
// checks and text forms on the engine's stack.
TEST(ScriptArgs, LightFunctionsAndBuffersAreNoValueToPrint) {
    duk_context* ctx = duk_create_heap_default();
    ASSERT_NE(ctx, nullptr);
    duk_push_c_lightfunc(
        ctx, [](duk_context*) -> duk_ret_t { return 0; }, 0, 0, 0);
    EXPECT_EQ(kvn_script_args::text_form(ctx, -1), "[func]");
    try {
        kvn_script_args::check(ctx, {kvn_script_args::type::any});
        ADD_FAILURE() << "a light function passed";
    } catch (const kvn_script_error& error) {
        EXPECT_STREQ(error.what(), "Cannot turn type into DukValue (lightfunc)");
    }
    duk_pop(ctx);
    duk_push_fixed_buffer(ctx, 4);
    EXPECT_EQ(kvn_script_args::text_form(ctx, -1), "[buffer]");
    duk_destroy_heap(ctx);
}

}  // namespace
