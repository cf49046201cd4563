// The script handlers of mapping lines on the program's engine: the texts
// of compilation and handler failures, on_repeat after on_trigger only,
// contexts with globals of their own around one shared kvn object, the
// error text stored as given, a re-creation of the engine between two
// frames, and the time-out of a runaway script.
#include <tinyxml.h>

#include <string>
#include <vector>

#include "io/kvn_io_script_packing.h"
#include "script/kvn_script_heap.h"
#include "script/kvn_script_test_fixture.h"

namespace {

using kvn_script_test::script_test;

// Puts scripts on mapping lines and drives them by frames. Failures of these scripts arrive in
// io.console, while print_console() writes to program.console, so the tests can check the two
// apart.
class ScriptHandlers : public script_test {
protected:
    // One line of the receiver "test" for the key pair 1/1 with script.
    void load_line(kvn_io_test::test_receiver& target, const std::string& script, int keyB = 1) {
        // The line takes the same way as one from a saved configuration: XML section, packed
        // script attribute, build_mapping_ui(). The script is compiled in that last call, so
        // compile errors can be read without a frame.
        TiXmlElement section("config0");
        TiXmlElement line = kvn_io_test::mapline(1, keyB, "", 0);
        line.SetAttribute("script", pack_io_script(script));
        section.InsertEndChild(line);
        target.build_mapping_ui(section);
    }
    void trigger(kvn_io_test::test_receiver& target, float value, double ms, int keyB = 1) {
        kvn_io_event made;
        made.value = value;
        // Posting only queues the event; the handlers run in the frame that follows.
        target.post_event(1, keyB, made);
        frame(ms);
    }
    std::string console() const {
        std::string all;
        for (const std::string& line : program.console) all += line;
        for (const std::string& line : io.console) all += line;
        return all;
    }
};

using ScriptLineCompile = ScriptHandlers;

TEST_F(ScriptLineCompile, ReportsCompileErrorsAndKeepsWhatWasDefined) {
    kvn_io_test::test_receiver& target = receiver("test");
    // The function is defined before the throw ends the script, so on_always still runs in the
    // next frame.
    load_line(target, "function on_always() { print_console('always'); }\nthrow new Error('half');");
    EXPECT_EQ(io.console, (std::vector<std::string>{"javascript compile error: Error: half\n"}));
    frame(10);
    EXPECT_EQ(program.console.back(), "always\n");
    io.console.clear();
    // The missing brace is found while parsing, so nothing of this script runs and no handler is
    // defined.
    load_line(target, "function on_trigger(v) {");
    ASSERT_EQ(io.console.size(), 1u);
    // rfind() from position 0 tests for a prefix; the rest of the text is the script engine's own
    // wording.
    EXPECT_EQ(io.console[0].rfind("javascript compile error: SyntaxError: ", 0), 0u) << io.console[0];
    EXPECT_FALSE(target.key_entry(1, 1)->lines[0].has_on_trigger);
}

TEST_F(ScriptLineCompile, KeepsTextsWithQuotesAndNonAsciiAsGiven) {
    kvn_io_test::test_receiver& target = receiver("test");
    load_line(target, "function on_trigger(v) { throw new Error('say \"h\\u00e9\"\\nnext'); }");
    trigger(target, 1.0f, 10);
    EXPECT_EQ(io.console.back(), "on_trigger() error: Error: say \"h\xc3\xa9\"\nnext\n");
    // Pasted into script source, this text would end its string early and run as code. Reading it
    // back whole shows that it is handled as a value.
    const std::string text = "quote \" line\nbreak '); kvn.javascript_last_error = 'pwned'; ('\xe2\x82\xac";
    engine->set_last_error(text);
    EXPECT_EQ(engine->last_error(), text);
    EXPECT_EQ(run("kvn.javascript_last_error"), text);
}

TEST_F(ScriptHandlers, RepeatsOnlyAfterATriggerWhileANumberOfAtLeastOneComes) {
    kvn_io_test::test_receiver& target = receiver("test");
    // on_repeat answers in turn: 2.7 goes on, true stops although it converts to 1, and the last 1
    // is never reached.
    load_line(target,
              "var n = 0; var answers = [2.7, 2.7, true, 1];"
              "function on_trigger(v) { print_console('trigger'); }"
              "function on_repeat() { print_console('repeat'); return answers[n++]; }");
    frame(10);
    frame(20);
    EXPECT_TRUE(program.console.empty());  // on_repeat waits for on_trigger
    trigger(target, 1.0f, 30);             // trigger, then the first repeat (2.7)
    frame(40);                             // 2.7
    frame(50);                             // true: stops
    frame(60);
    // Repeats come at 30, 40 and 50 ms. The call that answers true still prints, and the frame at
    // 60 ms adds nothing.
    EXPECT_EQ(program.console, (std::vector<std::string>{"trigger\n", "repeat\n", "repeat\n", "repeat\n"}));
}

TEST_F(ScriptHandlers, ReportsHandlerFailuresOnTheConsole) {
    kvn_io_test::test_receiver& target = receiver("test");
    load_line(target,
              "function on_trigger(v) {} function on_repeat() { undefinedThing(); }"
              "function on_always() { null.x; }");
    // One frame runs the trigger, the first repeat and then on_always, which fixes the order of
    // the two errors.
    trigger(target, 1.0f, 10);
    ASSERT_EQ(io.console.size(), 2u);
    EXPECT_EQ(io.console[0].rfind("on_repeat() error: ReferenceError: ", 0), 0u) << io.console[0];
    // The two texts end differently: on_repeat's error has no line break, on_always's has one.
    EXPECT_NE(io.console[0].back(), '\n');
    EXPECT_EQ(io.console[1].rfind("on_always() error: TypeError: ", 0), 0u) << io.console[1];
    EXPECT_EQ(io.console[1].back(), '\n');
    frame(20);  // the failed repeat ended the repetition
    // The second frame adds only on_always's error: 2 + 1 = 3.
    EXPECT_EQ(io.console.size(), 3u);
}

TEST_F(ScriptHandlers, ContextsKeepTheirGlobalsAndShareKvn) {
    kvn_io_test::test_receiver& target = receiver("test");
    TiXmlElement section("config0");
    // Both lines define the same global, mine, as 1 and 2. In one shared context the second would
    // overwrite the first before either is triggered.
    for (int keyB : {1, 2}) {
        TiXmlElement line = kvn_io_test::mapline(1, keyB, "", 0);
        line.SetAttribute("script", pack_io_script("var mine = " + std::to_string(keyB) +
                                                   "; function on_trigger(v) { print_console(mine + ' ' + "
                                                   "kvn.javascript_last_error); kvn.javascript_last_error = "
                                                   "'from ' + mine; }"));
        section.InsertEndChild(line);
    }
    target.build_mapping_ui(section);
    trigger(target, 1.0f, 10, 1);
    trigger(target, 1.0f, 20, 2);
    // The first line prints its own 1 and stores 'from 1' in kvn; the second prints its own 2
    // beside that text.
    EXPECT_EQ(program.console, (std::vector<std::string>{"1 No error\n", "2 from 1\n"}));
    // The test's own context sees neither line's globals.
    EXPECT_EQ(run("typeof mine"), "undefined");
}

TEST_F(ScriptHandlers, ARecreationBetweenTwoFramesRunsNoOldContext) {
    kvn_io_test::test_receiver& target = receiver("test");
    load_line(target, "var count = 0; function on_always() { count++; print_console(count); }");
    frame(10);
    const std::uint64_t before = engine->generation();
    engine->recreate();
    // Each re-creation raises the generation by one, which tells a context of the old heap from
    // one of the new.
    EXPECT_EQ(engine->generation(), before + 1);
    EXPECT_EQ(program.console.back(), "Javascript engine re-init triggered, kvn object re-created\n");
    frame(20);  // compiled anew in the new heap: its count starts again
    // Counting on in the old context would have printed 2.000000.
    EXPECT_EQ(program.console.back(), "1.000000\n");
    EXPECT_EQ(run("kvn.javascript_last_error"), "No error");
}

TEST_F(ScriptHandlers, StopsARunawayScriptAfterItsTimeLimit) {
    // The loop thus reaches its limit after a number of looks at the clock, without real waiting.
    program.clock_step_ms = 10;  // the clock moves at every look
    kvn_io_test::test_receiver& target = receiver("test");
    load_line(target, "function on_always() { while (true) {} }");
    frame(10);
    ASSERT_EQ(io.console.size(), 1u);
    EXPECT_EQ(io.console[0], "on_always() error: RangeError: execution timeout\n");
    EXPECT_GE(program.clock_ms, kvn_script_heap::time_limit_ms);
    // The engine goes on: the next script runs.
    EXPECT_EQ(run("1 + 1"), "2.000000");
    // A cell's program is stopped the same way and says so.
    const std::int32_t cell = engine->new_program_context();
    // Compiling gives no failure, as it does not run the loop; only run_program() does.
    EXPECT_FALSE(engine->compile_program(cell, "for (;;) {}"));
    const std::optional<kvn_cell_script_engine::failure> failed = engine->run_program(cell);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->timed_out);
}

TEST_F(ScriptHandlers, TimeANativeFunctionWaitsOnPurposeIsNotTheScripts) {
    kvn_script_heap heap(program, 1);
    bool timed_out = false;
    // run_limited() sets the deadline for the lambda, and the checks inside have to run while it
    // counts.
    heap.run_limited(
        [&] {
            program.clock_ms = 400;  // a projector's answer took 400 ms
            // The 400 ms of waiting are added to the deadline: 800 ms is still in time, 901 ms is
            // past it.
            heap.extend_deadline(400);
            program.clock_ms = 800;
            EXPECT_FALSE(heap.is_past_deadline());
            program.clock_ms = 901;
            EXPECT_TRUE(heap.is_past_deadline());
            return 0;
        },
        timed_out);
    // The lambda returned normally, yet the call counts as timed out because its deadline had
    // passed.
    EXPECT_TRUE(timed_out);
    EXPECT_FALSE(heap.is_past_deadline());  // no call runs
}

}  // namespace
