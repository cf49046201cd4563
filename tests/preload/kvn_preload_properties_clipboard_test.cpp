// The properties clipboard: its flags after Copy and Copy Partial (groups
// without entries do not count), the partial list's toggle and which Paste
// item each copy enables; a copy moves the ticked properties only; the
// partial list drawn in ImGui frames.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "preload/kvn_preload_places_fixture.h"
#include "preload/kvn_preload_properties_clipboard.h"
#include "widgets/kvn_imgui_test_frame.h"

namespace kvn_preload_places_test {
namespace {

using clipboard_groups = kvn_preload_property_groups;

// Builds groups named G0, G1 and so on with entries e0, e1 and so on, so the indexes in a tick
// table are also the indexes in the result. An empty inner list makes a group that exists but has
// no entries.
clipboard_groups clipboard_make(const std::vector<std::vector<bool>>& ticks) {
    clipboard_groups made;
    for (std::size_t g = 0; g < ticks.size(); ++g) {
        clipboard_groups::group group{wxString::Format("G%d", static_cast<int>(g)), {}};
        for (std::size_t e = 0; e < ticks[g].size(); ++e)
            group.entries.push_back({wxString::Format("e%d", static_cast<int>(e)), ticks[g][e]});
        made.groups.push_back(group);
    }
    return made;
}

// One tick table with the two flags it must lead to. Both flags can be true together: with no
// entries there is no unticked one to break "all" and no ticked one to break "none".
struct clipboard_flag_case {
    const char* name;
    std::vector<std::vector<bool>> ticks;
    bool all;
    bool none;
};

TEST(PreloadPropertiesClipboard, the_flags_and_paste_items_follow_the_ticks) {
    const clipboard_flag_case cases[] = {
        {"everything ticked", {{true, true}, {true}}, true, false},
        {"nothing ticked", {{false, false}, {false}}, false, true},
        {"some ticked", {{true, false}, {false}}, false, false},
        {"a group without entries does not count", {{}, {true}}, true, false},
        {"an empty group beside unticked ones", {{}, {false}}, false, true},
        {"no entries at all", {{}, {}}, true, true},
        {"no groups", {}, true, true},
    };
    for (const clipboard_flag_case& c : cases) {
        kvn_preload_properties_clipboard clipboard;
        // Before the first copy or refresh a new clipboard enables neither Paste item, although a
        // list without entries does enable Paste once the flags have been worked out.
        EXPECT_FALSE(clipboard.can_paste()) << c.name;
        EXPECT_FALSE(clipboard.can_paste_partial()) << c.name;
        clipboard.groups() = clipboard_make(c.ticks);
        // The groups were replaced directly, not through a copy, so the flags have to be worked
        // out by this call before they are read.
        clipboard.refresh_selection_flags();
        EXPECT_EQ(clipboard.is_all_selected(), c.all) << c.name;
        EXPECT_EQ(clipboard.is_none_selected(), c.none) << c.name;
        // Paste depends on the "all" flag alone, so the two cases without entries enable it even
        // though "none" is true as well.
        EXPECT_EQ(clipboard.can_paste(), c.all) << c.name;
        // Paste Partial needs a real mix. {{true, false}, {false}} sets neither flag and enables
        // it; {{}, {true}} sets "all", because the empty group is passed over, and does not.
        EXPECT_EQ(clipboard.can_paste_partial(), !c.all && !c.none) << c.name;
    }
}

TEST(PreloadPropertiesClipboard, the_toggle_ticks_partly_ticked_groups_and_clears_full_ones) {
    kvn_preload_properties_clipboard clipboard;
    // Each group is judged on its own: the full group 0 is cleared, the mixed group 1 and the
    // unticked group 2 become full, and group 3 has nothing to change.
    clipboard.groups() = clipboard_make({{true, true}, {true, false}, {false}, {}});
    clipboard.toggle_groups();
    const std::vector<std::vector<bool>> expected = {{false, false}, {true, true}, {true}, {}};
    // The bounds come from the expected table, so the empty last group adds no comparison; it is
    // there to show that the toggle copes with it.
    for (std::size_t g = 0; g < expected.size(); ++g)
        for (std::size_t e = 0; e < expected[g].size(); ++e)
            EXPECT_EQ(clipboard.groups().groups[g].entries[e].selected, expected[g][e]) << g << "," << e;
}

class clipboard_copy_test : public places_test {};

TEST_F(clipboard_copy_test, copy_takes_every_group_and_copy_partial_the_ticked_ones) {
    // Two places are needed: the preload at 0 is copied from and the one at 1 is pasted into.
    canvas().grow_to(2);
    kvn_preload_properties_clipboard& clipboard = canvas().properties_clipboard();
    clipboard.copy_all(preload_at(0));
    ASSERT_FALSE(clipboard.groups().empty());
    EXPECT_TRUE(clipboard.can_paste());
    EXPECT_FALSE(clipboard.can_paste_partial());
    // This reference is kept over the later copies, and the counting lambda below reads through
    // it. The clipboard therefore has to refill the same element on each copy and not hand out a
    // new one.
    const TiXmlElement& element = clipboard.element();
    EXPECT_STREQ(element.Value(), "temp_xml_for_preload_proprtis_copy_paste");
    std::vector<std::string> names;
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        names.push_back(child->Value());
    EXPECT_EQ(names, (std::vector<std::string>{"Clip", "Layer", "Media", "Audio", "Placement"}));
    // Counts child nodes and attributes together, because groups store their properties in either
    // form. A group element that is absent counts as 0.
    const auto children = [&element](const char* group) {
        int count = 0;
        const TiXmlElement* holder = element.FirstChildElement(group);
        for (const TiXmlNode* n = holder ? holder->FirstChild() : nullptr; n; n = n->NextSibling()) ++count;
        const TiXmlAttribute* a = holder ? holder->FirstAttribute() : nullptr;
        for (; a; a = a->Next()) ++count;
        return count;
    };
    const int full_layer = children("Layer");

    // Copy Partial without the Layer group: the ticks stay between copies.
    clipboard.select_all(true);
    // One whole group is unticked while the others stay ticked, so neither "all" nor "none" holds
    // and the copy below must enable Paste Partial.
    for (auto& entry : clipboard.groups().groups[clipboard_groups::playback].entries) entry.selected = false;
    clipboard.copy_selected(preload_at(0));
    EXPECT_FALSE(clipboard.can_paste());
    EXPECT_TRUE(clipboard.can_paste_partial());
    // copy_selected leaves the ticks as the user set them, so the same partial choice can be
    // copied again; copy_all further down resets them.
    EXPECT_FALSE(clipboard.groups().groups[clipboard_groups::playback].entries.front().selected);
    EXPECT_LE(children("Layer"), full_layer);
    // Pasting loads without fault.
    EXPECT_NO_THROW(clipboard.paste_into(preload_at(1), 0));

    // "Copy" ticks everything again.
    clipboard.copy_all(preload_at(0));
    EXPECT_TRUE(clipboard.can_paste());
    EXPECT_FALSE(clipboard.can_paste_partial());
}

TEST_F(clipboard_copy_test, the_partial_list_ticks_a_group_and_the_toggle_turns_the_groups_over) {
    canvas().grow_to(1);
    kvn_preload_properties_clipboard& clipboard = canvas().properties_clipboard();
    // Lists the properties without copying, which is enough to draw the partial list.
    clipboard.fill_groups(preload_at(0));
    auto& groups = clipboard.groups().groups;
    ASSERT_EQ(groups.size(), 5u);
    // The clicks below count on five group rows, and front() on a group needs an entry, so the
    // test stops here if either is missing.
    for (const auto& group : groups) ASSERT_FALSE(group.entries.empty()) << group.name;
    kvn_test::imgui_test_context imgui{600.0f, 400.0f};
    ImVec2 origin(0.0f, 0.0f);
    float line = 0.0f;
    float frame = 0.0f;
    // Runs one ImGui frame with the given pointer and button state and returns whether the list
    // asked for a copy.
    const auto draw_at = [&](ImVec2 pointer, bool down) {
        bool copy = false;
        imgui.frame_with_buttons(pointer, down, false, [&] {
            // The position is taken before the list is drawn, because drawing moves the cursor.
            // The clicks are worked out from this origin and the two row heights.
            origin = ImGui::GetCursorScreenPos();
            line = ImGui::GetFrameHeightWithSpacing();
            frame = ImGui::GetFrameHeight();
            copy |= clipboard.draw_copy_partial_list();
        });
        return copy;
    };
    // A click takes three frames: hover, press and release. ImGui needs the hover first and acts
    // on the release, so the result is gathered over all three.
    const auto click = [&](ImVec2 at) {
        bool copy = draw_at(at, false);
        copy |= draw_at(at, true);
        copy |= draw_at(at, false);
        return copy;
    };
    // This frame only measures: the pointer is far outside the window, so nothing is hit. Without
    // it the origin and the heights would still be 0 when the first click is placed.
    draw_at(ImVec2(-100.0f, -100.0f), false);
    // The first group's tick clears the whole group.
    EXPECT_FALSE(click(ImVec2(origin.x + frame / 2.0f, origin.y + frame / 2.0f)));
    for (const auto& entry : groups[0].entries) EXPECT_FALSE(entry.selected);
    EXPECT_TRUE(groups[1].entries.front().selected);
    // Copying brings the flags up to date: group 0 is now empty of ticks and the other four are
    // full, which is the mix that Paste Partial needs.
    clipboard.copy_selected(preload_at(0));
    EXPECT_TRUE(clipboard.can_paste_partial());
    // The toggle under the groups: the partly ticked group is ticked, the
    // full ones are cleared.
    click(ImVec2(origin.x + 4.0f, origin.y + 5.0f * line + ImGui::GetTextLineHeight() / 2.0f));
    for (const auto& entry : groups[0].entries) EXPECT_TRUE(entry.selected);
    for (std::size_t g = 1; g < groups.size(); ++g)
        for (const auto& entry : groups[g].entries) EXPECT_FALSE(entry.selected) << g;
}

}  // namespace
}  // namespace kvn_preload_places_test
