// The bitmask painter's tool panel under scripted ImGui input: the fields
// each pen shows, settings written back to the chosen pen's section, the
// comment stored on Enter and shortened to its buffer, and "Reset".
#include <gtest/gtest.h>

#include <string>

#include "foundation/config/kvn_config.h"
#include "keystone/elements/kvn_bitmask.h"
#include "keystone/elements/kvn_bitmask_painter.h"
#include "keystone/kvn_keystone2_fixture.h"
#include "keystone/kvn_keystone_panel_imgui.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

using kvn_test::keystone_panel_imgui;

class KeystoneBitmaskToolPanel : public kvn_test::with_main_frame<kvn_test::keystone2_widget_test> {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the next lines already use the editor.
        with_main_frame<keystone2_widget_test>::SetUp();
        editor().bitmask().set_size(8, 8);
        // The body runs when a test asks for a frame, so the panel shows whatever pen and
        // configuration the test has set by then. It captures the fixture, which owns the panel
        // driver and outlives it.
        ui.body = [this] { editor().bitmask_painter().draw_tool_panel(); };
    }
    kvn_bitmask_painter& painter() { return editor().bitmask_painter(); }
    bool shows(const std::string& logged, const char* label) { return logged.find(label) != std::string::npos; }

    keystone_panel_imgui ui;
};

TEST_F(KeystoneBitmaskToolPanel, EachPenShowsItsOwnFields) {
    // The weight flag stands for two labels, "Pen weight" and "Sharpness", which must appear and
    // vanish together.
    struct pen_fields {
        std::int32_t tool;
        bool size, brightness, blur_box, weight, comment;
    };
    // Blur is the one pen here without a brightness and the polygon the one without a size; the
    // comment field belongs to a single pen.
    const pen_fields cases[] = {
        {kvn_bitmask_painter::tool_blur, true, false, true, true, false},
        {kvn_bitmask_painter::tool_brush, true, true, false, true, false},
        {kvn_bitmask_painter::tool_crosshair, true, true, false, false, false},
        {kvn_bitmask_painter::tool_crosshair_comment, true, true, false, false, true},
        {kvn_bitmask_painter::tool_polygon, false, true, false, false, false},
    };
    for (const pen_fields& c : cases) {
        SCOPED_TRACE(c.tool);
        painter().set_tool(c.tool);
        // One frame is drawn after the pen changes, and the checks search the text it returns, so
        // nothing from an earlier pen can match.
        const std::string logged = ui.frame();
        EXPECT_EQ(shows(logged, "Pen size"), c.size);
        EXPECT_EQ(shows(logged, "Brightness"), c.brightness);
        EXPECT_EQ(shows(logged, "Blur Box Size"), c.blur_box);
        EXPECT_EQ(shows(logged, "Pen weight"), c.weight);
        EXPECT_EQ(shows(logged, "Sharpness"), c.weight);
        EXPECT_EQ(shows(logged, "Comment"), c.comment);
        EXPECT_TRUE(shows(logged, "Import"));
        EXPECT_TRUE(shows(logged, "Export"));
        EXPECT_TRUE(shows(logged, "Reset"));
    }
}

TEST_F(KeystoneBitmaskToolPanel, ThePanelWritesThePensSettingsBackAndResetsTheMask) {
    painter().set_tool(kvn_bitmask_painter::tool_crosshair);
    // This changes only the pen in memory, not its section in the configuration, and is therefore
    // overwritten by the next frame.
    painter().pen().size = 21;
    ui.frame();
    kvn_config& config = services.config();
    // The fallback is 0, so reading 150 also proves that the value is present in the section.
    EXPECT_EQ(config.get_int("/keystone/bitmask/tool_2/", "pencilsize", 0), 150)
        << "the panel reads the pen's section first: a change made elsewhere is not kept";
    // The same number given through the configuration does reach the pen on the next frame.
    config.set_int("/keystone/bitmask/tool_2/", "pencilsize", 21);
    ui.frame();
    EXPECT_EQ(painter().pen().size, 21);

    editor().bitmask().pixels()[0] = 3;
    const kvn_keystone2element* before = editor().bitmask().element().target();
    // ImGui shows only the part before "##" but uses the whole string for the id, so the suffix
    // must be given here too.
    ASSERT_TRUE(ui.click(keystone_panel_imgui::id_of({"Reset##3709"})));
    EXPECT_EQ(editor().bitmask().pixels()[0], 255);
    EXPECT_NE(editor().bitmask().element().target(), before) << "a new bitmask element";
}

TEST_F(KeystoneBitmaskToolPanel, TheCommentIsStoredOnEnterAndShortenedToItsBuffer) {
    painter().set_tool(kvn_bitmask_painter::tool_crosshair_comment);
    ASSERT_TRUE(ui.click(keystone_panel_imgui::id_of({"Comment"})));
    // Selecting the old text makes the typed word replace it instead of being added to it.
    ui.select_all();
    ui.type("Beamer");
    kvn_config& config = services.config();
    // The text is still only in the input field; the stored comment changes when Enter is tapped.
    EXPECT_EQ(config.get_string("/keystone/", "crosshair_comment", ""), "Screen 1") << "not before Enter";
    ui.tap(ImGuiKey_Enter);
    EXPECT_EQ(config.get_string("/keystone/", "crosshair_comment", ""), "Beamer");

    struct shortening {
        std::string stored;
        // Counts bytes, not letters.
        std::size_t kept;
    };
    // At most 63 bytes are kept. With 62 letters the two-byte character would end at 64 and is
    // dropped whole, leaving 62; with 61 it ends at exactly 63 and stays.
    const shortening cases[] = {
        {"Screen 1", 8},
        {std::string(70, 'a'), 63},
        {std::string(62, 'a') + "\xC3\xA9", 62},  // the two-byte letter would not fit whole
        {std::string(61, 'a') + "\xC3\xA9", 63},
    };
    for (const shortening& c : cases) {
        EXPECT_EQ(kvn_bitmask_painter::shorten_comment(c.stored), c.stored.substr(0, c.kept));
    }
}

}  // namespace
