// The JavaScript cell in a real grid on the program's script engine: its
// element (attribute order, UTF-8, a damaged element), the four moments its
// scripts run at, an edit applied to every selected JavaScript cell, and
// the 2047-byte cut of the editor.
#include <string>
#include <vector>

#include "foundation/system/kvn_shell_state.h"
#include "playlist/cells/kvn_playlistitem_javascript.h"
#include "playlist/kvn_playlist_fixture.h"
#include "script/kvn_script_test_fixture.h"

namespace {

// A real grid of two columns and three cues whose cells run on a real engine; print_console output
// lands in program.console, where the tests read which scripts ran and in what order.
class javascript_cell_test : public kvn_playlist_test::playlist_fixture {
protected:
    void SetUp() override {
        playlist_fixture::SetUp();
        // Set before any cell is made, so the cells find the engine through the services.
        services.scripts = &engine;
        grid().set_grid_size(kvn_pack_position(2, 3));
        grid().clear();
        grid().set_cue_pointer(0);
    }
    void TearDown() override {
        playlist_fixture::TearDown();
        // The flag belongs to the whole process; left set by a test, it would keep scripts from
        // running in later ones.
        kvn_shell::set_shutting_down(false);
    }
    kvn_playlistitem_javascript& make(std::uint32_t cue, std::uint32_t column = 0) {
        grid().set_new_item(kvn_pack_position(column, cue), kvn_playlistitem_javascript::type_code);
        return dynamic_cast<kvn_playlistitem_javascript&>(*grid().get_item(kvn_pack_position(column, cue)));
    }
    // The cells' per-frame update.
    void frame() {
        // Updates every filled position cue by cue and skips the empty ones. The bound of 2
        // matches the columns set in SetUp.
        for (std::uint32_t cue = 0; cue < grid().cue_count(); ++cue) {
            for (std::uint32_t column = 0; column < 2; ++column) {
                if (auto cell = grid().get_item(kvn_pack_position(column, cue))) cell->update();
            }
        }
    }

    kvn_script_test::recording_script_services program{*cfg};
    kvn_script_engine engine{program};
};

using ScriptCellXml = javascript_cell_test;
using ScriptCell = javascript_cell_test;

TEST_F(ScriptCellXml, WritesTheFourSourcesInOrderAndReadsThemBack) {
    kvn_playlistitem_javascript& cell = make(0);
    cell.JavaScriptSource = wxString::FromUTF8("print_console('gr\xc3\xbc\xc3\x9f \xe2\x82\xac')");
    cell.JavaScriptSourceDuringAction = "b";
    cell.JavaScriptSourcePostaction = "c";
    cell.JavaScriptSourceOnStart = "d";
    const std::string xml = xml_of(cell);
    // rfind from position 0 with a result of 0 means "starts with", so whatever attributes follow
    // the four sources are left open. The apostrophes must come out as entities and the non-ASCII
    // text as plain UTF-8.
    EXPECT_EQ(xml.rfind("<PlaylistItemJavaScript JavaScriptSource=\"print_console(&apos;gr\xc3\xbc\xc3\x9f "
                        "\xe2\x82\xac&apos;)\" JavaScriptSourceDuringAction=\"b\" JavaScriptSourcePostaction=\"c\" "
                        "JavaScriptSourceOnStart=\"d\" ",
                        0),
              0u)
        << xml;
    kvn_playlistitem_javascript& read = make(1);
    read.load_xml(parse(xml).get(), 0);
    EXPECT_EQ(read.JavaScriptSource, cell.JavaScriptSource);
    EXPECT_EQ(read.JavaScriptSourceOnStart, "d");
    read.action();  // compiled when read
    EXPECT_EQ(program.console.back(), "gr\xc3\xbc\xc3\x9f \xe2\x82\xac\n");
    // Missing attributes leave the sources as they are.
    read.load_xml(parse("<PlaylistItemJavaScript JavaScriptSource=\"x\"/>").get(), 0);
    // The "b" comes from the full element read before, not from this one.
    EXPECT_EQ(read.JavaScriptSourceDuringAction, "b");
    EXPECT_TRUE(errors().empty());
}

TEST_F(ScriptCellXml, ADamagedElementIsReportedAndCompileErrorsGoToTheConsole) {
    kvn_playlistitem_javascript& cell = make(0);
    // The bytes ff and fe never occur in valid UTF-8, so the attribute cannot be decoded.
    cell.load_xml(parse("<PlaylistItemJavaScript JavaScriptSource=\"\xff\xfe\"/>").get(), 0);
    EXPECT_TRUE(logged("LS002: Cannot load kvn_playlistitem_javascript element. Possibly corrupted file."));
    // The same cell is loaded again, so a damaged element does not stop a later one from being
    // read. This one is well formed but its script is not.
    cell.load_xml(parse("<PlaylistItemJavaScript JavaScriptSourcePostaction=\"function (\"/>").get(), 0);
    ASSERT_FALSE(program.console.empty());
    EXPECT_EQ(program.console.back().rfind("javascript compile error: SyntaxError: ", 0), 0u) << program.console.back();
    cell.post_action();  // the failed script runs nothing
}

TEST_F(ScriptCell, RunsItsScriptsAtTheFourMomentsOfItsCue) {
    kvn_playlistitem_javascript& first = make(0);
    first.JavaScriptSource = "print_console('go')";
    first.JavaScriptSourceDuringAction = "print_console('during')";
    first.JavaScriptSourcePostaction = "print_console('post')";
    first.JavaScriptSourceOnStart = "print_console('start')";
    // The sources were assigned directly, so the cell has to be told before it compiles them.
    first.on_data_changed();
    // Two further cues give the play calls below somewhere to move on to.
    make(1);
    make(2);
    frame();  // not played yet: no pulse
    EXPECT_FALSE(first.needs_frame_update());
    EXPECT_TRUE(program.console.empty());
    // Playing the cue runs the action script at once; the "during" script waits for the update in
    // the next frame.
    grid().play_func(false);
    frame();
    EXPECT_TRUE(first.needs_frame_update());
    EXPECT_EQ(program.console, (std::vector<std::string>{"go\n", "during\n"}));
    // Not in the active grid, the cell skips its pulse: the list checked below holds "during"
    // once, although frame was called again.
    first.set_in_active_grid(false);
    frame();  // another grid is the active one
    first.set_in_active_grid(true);
    grid().play_func(false);  // cue 2: post action
    frame();                  // no longer current
    grid().play_func(false);  // cue 3: post action again
    EXPECT_EQ(program.console, (std::vector<std::string>{"go\n", "during\n", "post\n", "post\n"}));
    grid().prepare_play_func();
    EXPECT_EQ(program.console.back(), "start\n");
    // While shutting down, the start script is held back, so the count stays at five: go, during,
    // post, post, start.
    kvn_shell::set_shutting_down(true);
    grid().prepare_play_func();
    EXPECT_EQ(program.console.size(), 5u);
}

TEST_F(ScriptCell, KeepsItsGlobalsApartAndNamesARunawayScript) {
    kvn_playlistitem_javascript& cell = make(0);
    kvn_playlistitem_javascript& other = make(1);
    // Counts its own runs in a global: 1 the first time and 2 the second shows that the global
    // lasts between runs. The post-action script then prints "undefined", so the two scripts of
    // one cell do not share globals.
    cell.JavaScriptSource = "var n = (typeof n === 'undefined') ? 1 : n + 1; print_console(n)";
    cell.JavaScriptSourcePostaction = "print_console(typeof n)";
    cell.on_data_changed();
    cell.action();
    cell.action();
    cell.post_action();
    EXPECT_EQ(program.console, (std::vector<std::string>{"1.000000\n", "2.000000\n", "undefined\n"}));
    other.JavaScriptSource = "while (true) {}";
    other.on_data_changed();
    // Moves the test's clock forward as the script runs, so the endless loop meets its time limit
    // without the test really waiting.
    program.clock_step_ms = 10;
    other.action();
    // The message counts cues from one: the cell made at cue index 1 is named as cue 2.
    EXPECT_EQ(program.console.back(),
              "javascript time-out: the script of the JavaScript cell in cue 2 was stopped: "
              "RangeError: execution timeout\n");
    // The heap re-created: the cell's scripts compile anew before they run.
    program.clock_step_ms = 0;
    // A new heap loses the globals, so the counter starts again at 1 instead of going on to 3.
    // That it prints at all shows the script was compiled again from the cell's source.
    engine.recreate();
    cell.action();
    EXPECT_EQ(program.console.back(), "1.000000\n");
}

TEST_F(ScriptCell, AnEditReachesEverySelectedJavascriptCellCutTo2047Bytes) {
    kvn_playlistitem_javascript& one = make(0);
    kvn_playlistitem_javascript& two = make(1);
    kvn_playlistitem_javascript& apart = make(2);
    grid().select_item(kvn_wptr<kvn_playlistitem>(&one));
    grid().toggle_selection(kvn_wptr<kvn_playlistitem>(&two));
    ASSERT_EQ(grid().selected_cells().size(), 2u);
    // Applied through the second cell, since any selected cell may start the edit. The member
    // pointer picks which of the four sources is replaced, and the new text is compiled without a
    // call to on_data_changed.
    two.apply_source(&t_playlistitem_javascript_data::JavaScriptSource, "print_console('both')");
    one.action();
    two.action();
    // Not selected, so its source is still empty and it prints nothing.
    apart.action();
    EXPECT_EQ(program.console, (std::vector<std::string>{"both\n", "both\n"}));
    EXPECT_TRUE(apart.JavaScriptSource.empty());
    // 2046 ASCII bytes and a two-byte character: the character does not fit.
    const wxString longer = wxString(std::string(2046, 'a')) + wxString::FromUTF8("\xc3\xa9");
    // 2046 + 2 = 2048 bytes is one over the limit of 2047. Cutting at exactly 2047 would leave
    // half a character, so the cut falls before it.
    EXPECT_EQ(kvn_playlistitem_javascript::editor_text(longer), std::string(2046, 'a'));
    EXPECT_EQ(kvn_playlistitem_javascript::editor_text("short"), "short");
    // Exactly 2047 bytes still fit and stay whole.
    EXPECT_EQ(kvn_playlistitem_javascript::editor_text(wxString(std::string(2047, 'b'))).size(), 2047u);
}

}  // namespace
