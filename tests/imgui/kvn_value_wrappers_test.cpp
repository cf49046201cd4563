// Value wrappers over plain variables, combo-box item lists and getters, the
// fixed ImGui text buffer and the widget address query.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/arrstr.h>

#include "foundation/config/kvn_config.h"
#include "foundation/text/kvn_number_text.h"
#include "imgui/items/kvn_imgui_combo_items.h"
#include "imgui/items/kvn_imgui_text_lines.h"
#include "imgui/items/kvn_imgui_utf8_buffer.h"
#include "imgui/items/kvn_imgui_widget_queries.h"
#include "imgui/kvn_editor_harness.h"
#include "imgui/values/kvn_imgui_value_wrappers.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_widget.h"

namespace {

using kvn_test::editor_harness;

TEST(ValueWrappers, ReturnAndWriteBackOnlyOnChange) {
    editor_harness h;
    double level = 0.1;  // no float holds it exactly
    int count = 7;
    unsigned char loop = 2;
    std::vector<bool> results;
    const auto body = [&] {
        // Emptied each frame, so it holds the three results of the last frame only.
        results.clear();
        results.push_back(kvn_imgui_slider_double("##s", level, 0.0f, 1.0f, "%.3f", 1.0f));
        results.push_back(kvn_imgui_drag_int_ref("##d", count, 1.0f, 0, 100, "%d"));
        results.push_back(kvn_imgui_checkbox("loop", loop));
    };
    h.frames(3, body);
    EXPECT_EQ(results, (std::vector<bool>{false, false, false}));
    // A round trip through a float would leave about 0.1000000015 here, so the exact comparison
    // catches a wrapper that writes back without a change.
    EXPECT_EQ(level, 0.1) << "untouched, not rounded through a float";
    EXPECT_EQ(count, 7);
    // Writing the checkbox's bool back every frame would turn the 2 into 1.
    EXPECT_EQ(loop, 2) << "a byte of 2 stays 2 until clicked";

    h.click(h.at(0.5f, 0.5f), body);  // the checkbox, drawn last
    EXPECT_EQ(loop, 0) << "shown as set, so a click clears it";
    // The next click sets the byte to 1; the earlier 2 is not restored.
    h.click(h.at(0.5f, 0.5f), body);
    EXPECT_EQ(loop, 1);
}

TEST(ValueWrappers, ASliderOverADoubleWritesTheWidenedFloat) {
    editor_harness h;
    double level = 0.1;
    bool changed = false;
    const auto body = [&] { changed = kvn_imgui_slider_double("##s", level, 0.0f, 1.0f, "%.3f", 1.0f); };
    h.frame(body);
    h.move_to(h.at(0.5f, 0.5f));
    h.frame(body);
    h.ctrl(true);
    h.wheel(1.0f, body);
    EXPECT_TRUE(changed);
    // The step is added in float and the sum is then widened, so the expected value is built the
    // same way. The double 0.11 would not compare equal.
    EXPECT_EQ(level, static_cast<double>(0.1f + 0.01f));
}

TEST(ValueWrappers, ADragOverAnIntReportsItsChange) {
    editor_harness h;
    int count = 7;
    int reported = 0;
    // Counts the frames that reported a change, since the last frame, with the button up, need not
    // be one of them.
    const auto body = [&] { reported += kvn_imgui_drag_int_ref("##d", count, 1.0f, 0, 100, "%d") ? 1 : 0; };
    h.frame(body);
    const ImVec2 start = h.at(0.5f, 0.5f);
    h.move_to(start);
    h.frame(body);
    h.button(true);
    for (int step = 1; step <= 5; ++step) {
        h.move_to(ImVec2(start.x + 10.0f * step, start.y));
        h.frame(body);
    }
    h.button(false);
    h.frame(body);
    EXPECT_GT(count, 7);
    EXPECT_GT(reported, 0);
}

// Reads the bytes as UTF-8 whatever the locale's encoding is, so the escaped characters in the
// tests mean the same everywhere.
wxArrayString strings(std::initializer_list<const char*> items) {
    wxArrayString array;
    for (const char* item : items) array.Add(wxString::FromUTF8(item));
    return array;
}

TEST(ComboItems, ListsOfNamesEndWithTwoMoreZeroBytes) {
    struct list_case {
        wxArrayString items;
        std::string expected;
    };
    // Each item ends with its own zero and two more close the list: A and B give 2 + 2 + 2 = 6
    // bytes. The lengths are spelled out because a std::string made from the bare literal would
    // end at the first zero.
    const std::vector<list_case> cases = {
        {strings({}), std::string("\0\0", 2)},
        {strings({"A"}), std::string("A\0\0\0", 4)},
        {strings({"A", "B"}), std::string("A\0B\0\0\0", 6)},
        {strings({"Gr\xC3\xBC\x6E"}), std::string("Gr\xC3\xBCn\0\0\0", 8)},
    };
    for (const list_case& c : cases) {
        // The x already in the string shows whether the function appends or overwrites.
        std::string utf8 = "x";
        to_imgui_combo_items_utf8(utf8, c.items);
        EXPECT_EQ(utf8, "x" + c.expected) << "appends";
        std::string narrow;
        to_imgui_combo_items(narrow, c.items);
        EXPECT_EQ(narrow, c.expected);
    }
    wxArrayString with_zero;
    // The explicit length keeps the zero and the letters after it inside the wxString.
    with_zero.Add(wxString(L"ab\0cd", 5));
    std::string cut;
    to_imgui_combo_items_utf8(cut, with_zero);
    // Zeros separate the items of an ImGui combo list, so one left inside a name would split it in
    // two. What remains is "ab", its own zero and the two closing ones.
    EXPECT_EQ(cut, std::string("ab\0\0\0", 5)) << "an item ends at its first zero";
}

TEST(ComboItems, GettersKeepEachTextWholeAtOneAddress) {
    std::string long_text;
    for (int i = 0; i < 100; ++i) long_text += "\xE2\x82\xAC";  // 300 bytes of euro signs
    wxArrayString items = strings({"first", long_text.c_str(), "third"});
    // 300 bytes at three per euro sign are 100 characters, so the text was decoded before it
    // reached the getter.
    ASSERT_EQ(items[1].length(), 100u);

    // A null output pointer is accepted and the item is still reported as present.
    EXPECT_TRUE(imgui_combo_item_getter(&items, 0, nullptr));
    const char* first = nullptr;
    const char* long_one = nullptr;
    ASSERT_TRUE(imgui_combo_item_getter(&items, 0, &first));
    ASSERT_TRUE(imgui_combo_item_getter(&items, 1, &long_one));
    EXPECT_STREQ(first, "first");
    EXPECT_EQ(std::string(long_one), long_text) << "kept whole";
    EXPECT_TRUE(kvn_number_text::is_valid_utf8(long_one));

    // Many more texts later, the same text still has the same address.
    wxArrayString more;
    for (int i = 0; i < 500; ++i) more.Add(wxString::Format("item %d", i));
    // 500 further texts would overwrite the earlier ones in a getter that reused a few buffers,
    // and would move them in one whose storage shifts as it grows.
    for (int i = 0; i < 500; ++i) {
        const char* text = nullptr;
        imgui_combo_item_getter(&more, i, &text);
    }
    // Other string objects at other indexes: the long text was item 1 and is item 0 here. Equal
    // addresses mean that the text itself decides, not the object or its place.
    const wxString plain[] = {wxString::FromUTF8(long_text.c_str()), "first"};
    const char* again = nullptr;
    ASSERT_TRUE(imgui_combo_item_getter_array(const_cast<wxString*>(plain), 0, &again));
    // Compares the two pointers, not the characters they point to.
    EXPECT_EQ(again, long_one);
    ASSERT_TRUE(imgui_combo_item_getter_array(const_cast<wxString*>(plain), 1, &again));
    EXPECT_EQ(again, first);
    EXPECT_STREQ(long_one, long_text.c_str()) << "unchanged while ImGui reads it";
}

TEST(ComboItems, AComboShowsTheGettersTexts) {
    editor_harness h;
    wxArrayString items = strings({"Alpha", "Beta"});
    int current = 1;
    std::string shown;
    h.frame([&] {
        ImGui::LogToBuffer();
        // ImGui hands the items pointer back to the getter unchanged. The combo is closed, so the
        // only text it draws is the current item, number 1.
        ImGui::Combo("##c", &current, imgui_combo_item_getter, &items, static_cast<int>(items.size()));
        shown = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
    });
    EXPECT_NE(shown.find("Beta"), std::string::npos) << shown;
}

TEST(Utf8Buffer, TextsAreCutAtACharacterBoundaryWithRoomForTheTerminator) {
    struct cut_case {
        wxString text;
        std::size_t bytes;
    };
    // The buffer holds 2048 bytes, so at most 2047 of text. A 1024th two-byte character would end
    // at 2048 and a 683rd three-byte one at 2049, so both are left out whole.
    const std::vector<cut_case> cases = {
        {wxString('a', 3000), 2047},               // 2048 characters would leave no room
        {wxString(wxUniChar(0xE9), 2048), 2046},   // two bytes each: 1023 whole characters
        {wxString(wxUniChar(0x20AC), 700), 2046},  // three bytes each: 682 whole characters
        {wxString::FromUTF8("kurz \xC3\xA4"), 7},
    };
    for (const cut_case& c : cases) {
        kvn_imgui_text_buffer buffer;
        // Old contents stand in the buffer, so a zero in its last byte after the short text can
        // only come from the call.
        buffer.fill('#');
        const char* text = to_utf8_buffer(buffer, c.text);
        EXPECT_EQ(std::strlen(text), c.bytes);
        EXPECT_TRUE(kvn_number_text::is_valid_utf8(text));
        EXPECT_EQ(buffer.back(), '\0') << "zero-filled";
    }
}

// The tooltip window's width in the last frame (0 when none was shown).
float tooltip_width() {
    for (ImGuiWindow* window : GImGui->Windows) {
        // ImGui keeps a tooltip's window in its list after it has gone, so the flag alone would
        // find old ones; Active marks those drawn in the last frame.
        if ((window->Flags & ImGuiWindowFlags_Tooltip) && window->Active) return window->Size.x;
    }
    return 0.0f;
}

TEST(TextLines, TheHelpMarkerWrapsAtTheWidthReadAtItsFirstHover) {
    kvn_test::temp_home home;
    kvn_test::scratch_config cfg;
    const kvn_scoped_install<kvn_config> installed(*cfg);
    // The fraction is cut off: the text wraps at 150, as the upper bound below expects.
    cfg->set_double("/windows/imgui/", "tooltip_width_px", 150.7);
    std::string long_text;
    // 200 characters, far wider than 150 pixels, so the text has to wrap.
    for (int i = 0; i < 40; ++i) long_text += "word ";
    editor_harness h;
    const auto body = [&] { kvn_imgui_help_marker(long_text.c_str()); };
    h.frame(body);
    EXPECT_EQ(tooltip_width(), 0.0f) << "not hovered";
    h.move_to(h.at(0.5f, 0.5f));
    // Two frames, because ImGui sizes a window to its contents from what it measured in the frame
    // before.
    h.frames(2, body);
    const float first = tooltip_width();
    EXPECT_GT(first, 100.0f);
    EXPECT_LE(first, 150.0f + 2.0f * GImGui->Style.WindowPadding.x) << "wrapped at 150 pixels";

    cfg->set_double("/windows/imgui/", "tooltip_width_px", 400.0);
    h.frames(2, body);
    // As the width is read only once, the first hover of a help marker in the whole process must
    // happen in this test, with the store above installed. An earlier one elsewhere would fix
    // another width.
    EXPECT_EQ(tooltip_width(), first) << "read once per process";
}

// Puts a plain flag in place of the pointer check, so the test decides whether the mouse is near
// without drawing anything.
class address_probe : public kvn_widget {
public:
    int get_type_id() const override { return 0; }
    bool is_mouse_near() override { return mouse_near; }
    bool mouse_near = false;
};

TEST(WidgetQueries, AWidgetHasAnAddressOnlyAwayFromTheMouse) {
    EXPECT_FALSE(widget_has_address(nullptr));
    // Declared before the probes, so it is there when the address is set and is destroyed after
    // them.
    const auto registry = std::make_unique<kvn_widgetregistry>();
    address_probe named;
    named.set_address("/kvn/probe");
    address_probe unnamed;
    EXPECT_TRUE(widget_has_address(&named));
    EXPECT_FALSE(widget_has_address(&unnamed));
    // The address is unchanged; only the nearness turns the answer from true to false.
    named.mouse_near = true;
    EXPECT_FALSE(widget_has_address(&named)) << "still in its own neighbourhood";
    // The queries leave no active widget behind.
    EXPECT_EQ(registry->active_widget_ptr(), nullptr);
}

}  // namespace
