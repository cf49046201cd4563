// A keystone element's own panels under scripted ImGui input: the
// "Geometry" fields and their clamps, the content source radios and
// combos, the rename popup, "Duplicate" and "Delete".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/kvn_keystone_element_fixture.h"
#include "keystone/kvn_keystone_panel_imgui.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

using kvn_test::keystone_panel_imgui;

// Feeds scripted mouse and keyboard input to ImGui and checks what the element drawn there stores
// in its own fields or asks of the editor. The fixture makes one element, and imgui->body decides
// what gets drawn; tests of popups and list rows replace that body before running frames. Widgets
// are found by ids hashed from their labels, so a renamed label breaks the lookup. Results are
// read from the element, from the text a frame returns, or from the requests the editor recorded.
class keystone_element_panels_test : public kvn_test::with_main_frame<kvn_test::keystone_element_test> {
protected:
    void SetUp() override {
        // The base set-up comes first because the element is made by its fixture; TearDown undoes
        // this in reverse, dropping the panel before the base.
        with_main_frame<keystone_element_test>::SetUp();
        imgui = std::make_unique<keystone_panel_imgui>();
        // The 4 is the number of pivots a side, so tests start from a grid of 4 x 4 = 16.
        element = &make_element(4, 10);
        element->keystone_element_name = "Stage Left";
        // The lambda reads the element pointer when a frame is drawn, and a test may assign
        // another body at any time.
        imgui->body = [this] { element->draw_geometry_panel(); };
    }
    void TearDown() override {
        imgui.reset();
        with_main_frame<keystone_element_test>::TearDown();
    }

    // The header's label is part of the hash, so the same label under another header has a
    // different id.
    static ImGuiID geometry_field(const char* label) { return keystone_panel_imgui::id_of({"Geometry", label}); }
    static ImGuiID content_item(const char* label) { return keystone_panel_imgui::id_of({"Content", label}); }

    std::unique_ptr<keystone_panel_imgui> imgui;
    kvn_keystone2element* element = nullptr;
    // One-shot flag: the popup body opens the popup when it is set and clears it in the same
    // frame.
    bool open_popup = false;
};

TEST_F(keystone_element_panels_test, GeometryFieldsClampWhatIsTyped) {
    // ImGui does not submit the contents of a closed header, so the fields could not be found
    // without this.
    imgui->set_open(keystone_panel_imgui::id_of({"Geometry"}), true);
    struct field_case {
        const char* label;
        const char* typed;
        // A pointer to member lets one loop read a different field for each row.
        std::int32_t kvn_keystone2element::*field;
        std::int32_t stored;
    };
    // Pivots is tried above its upper limit (12 becomes 8), Grade and Scale below their lower ones
    // (1 becomes 2, 0 becomes 1).
    const std::vector<field_case> cases{{"Pivots", "12", &kvn_keystone2element::inumpivots, 8},
                                        {"Grade", "1", &kvn_keystone2element::iprecision, 2},
                                        {"Scale", "0", &kvn_keystone2element::iscale, 1}};
    for (const field_case& c : cases) {
        ASSERT_TRUE(imgui->enter_text(geometry_field(c.label), c.typed, true)) << c.label;
        EXPECT_EQ(element->*c.field, c.stored) << c.label << " " << c.typed;
    }
    EXPECT_EQ(element->pivots.size(), 64u) << "the grid was rebuilt with 8 pivots a side";
    EXPECT_EQ(element->get_construction_mode(), kvn_keystone_edit_mode::pivot) << "Pivots switches to Pivot Mode";
}

TEST_F(keystone_element_panels_test, PivotsRebuildTheGridOnlyOnceTheEntryIsFinished) {
    imgui->set_open(keystone_panel_imgui::id_of({"Geometry"}), true);
    // With false the entry stays unfinished: the grid keeps its 16 pivots until Enter makes it 6 x
    // 6 = 36.
    ASSERT_TRUE(imgui->enter_text(geometry_field("Pivots"), "6", false));
    EXPECT_EQ(element->inumpivots, 4) << "digits on their way leave the grid alone";
    EXPECT_EQ(element->pivots.size(), 16u);
    imgui->tap(ImGuiKey_Enter);
    EXPECT_EQ(element->inumpivots, 6);
    EXPECT_EQ(element->pivots.size(), 36u);
}

TEST_F(keystone_element_panels_test, ContentRadiosChooseTheSourceAndKeepAChosenTrack) {
    imgui->set_open(keystone_panel_imgui::id_of({"Content"}), true);
    struct radio_case {
        std::int32_t before;
        const char* radio;
        std::int32_t after;
    };
    // Render Output is stored as 0, Preload as -1 and a track as its positive number. Track and
    // Layer picks track 1 when coming from 0 but leaves a chosen 2 alone.
    const std::vector<radio_case> cases{{0, "Track and Layer", 1},
                                        {2, "Track and Layer", 2},
                                        {2, "Render Output", 0},
                                        {0, "Preload", -1},
                                        {-1, "Render Output", 0}};
    for (const radio_case& c : cases) {
        // Set directly, so a row does not depend on the outcome of the row before it.
        element->video_track_number = c.before;
        ASSERT_TRUE(imgui->click(content_item(c.radio))) << c.radio;
        EXPECT_EQ(element->video_track_number, c.after) << c.radio << " from " << c.before;
    }
}

TEST_F(keystone_element_panels_test, CombosShowOnlyForTheirChoice) {
    imgui->set_open(keystone_panel_imgui::id_of({"Content"}), true);
    element->video_track_number = 0;
    std::string shown = imgui->frame();
    EXPECT_EQ(shown.find("All Layers"), std::string::npos) << "no layer choice without a track";
    EXPECT_EQ(shown.find("Fade Mode"), std::string::npos);

    element->video_track_number = 1;
    // Layer 0 stands for all layers of the track; the fade choice appears once a single layer such
    // as 2 is picked.
    element->video_layer_number = 0;
    shown = imgui->frame();
    EXPECT_NE(shown.find("All Layers"), std::string::npos);
    EXPECT_EQ(shown.find("Fade Mode"), std::string::npos) << "a whole track fades with its layers";

    element->video_layer_number = 2;
    EXPECT_NE(imgui->frame().find("Fade Mode"), std::string::npos);

    element->video_track_number = -1;
    shown = imgui->frame();
    EXPECT_NE(shown.find("No preload assigned - displaying nothing"), std::string::npos);
    EXPECT_NE(shown.find("Fade Mode"), std::string::npos);
    // The entry equals the element's name, and that match is what removes the notice.
    editor->preload_bank.mapping_element_names.push_back("Stage Left");
    EXPECT_EQ(imgui->frame().find("No preload assigned"), std::string::npos);
}

TEST_F(keystone_element_panels_test, TheRenamePopupRenamesOnEnterOnlyAndNeverToNothing) {
    editor->preload_bank.mapping_element_names.push_back("Stage Left");
    imgui->body = [this] { element->draw_context_popups(); };
    element->rename_requested = true;
    // Two frames let the requested popup open and its field take the keyboard before any key is
    // sent.
    imgui->frame();
    imgui->frame();
    // Nothing is selected by hand, yet the result is exactly "Backdrop", so the field has to open
    // with the old name selected.
    imgui->type("Backdrop");
    EXPECT_EQ(element->keystone_element_name, "Stage Left") << "typing alone renames nothing";
    imgui->tap(ImGuiKey_Enter);
    EXPECT_EQ(element->keystone_element_name, "Backdrop");
    EXPECT_EQ(editor->preload_bank.mapping_element_names.front(), "Backdrop") << "preloads follow the name";
    // AnyPopupId makes ImGui look for any open popup at this level instead of matching the id, so
    // none may be left.
    EXPECT_FALSE(ImGui::IsPopupOpen(std::string(std::to_string(element->get_id()) + "rename").c_str(),
                                    ImGuiPopupFlags_AnyPopupId))
        << "the popup closes";

    element->rename_requested = true;
    imgui->frame();
    imgui->frame();
    // One Backspace empties the field because the whole name is selected on opening; Enter then
    // submits an empty text.
    imgui->tap(ImGuiKey_Backspace);
    imgui->tap(ImGuiKey_Enter);
    EXPECT_EQ(element->keystone_element_name, "Backdrop") << "an empty name is ignored";
}

TEST_F(keystone_element_panels_test, DuplicateAsksTheEditorAndHidesDeleteForThatFrame) {
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"Duplicate"})));
    EXPECT_EQ(editor->duplicate_requests, 1);
    EXPECT_TRUE(kvn_selectablepivot<kvn_keystone2element>::is_selected(element)) << "the element joins the selection";
    // Delete has to be clickable again in the frames after the duplicate request, and one click
    // has to give exactly one request.
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"Delete"})));
    ASSERT_EQ(editor->delete_requests.size(), 1u);
    EXPECT_EQ(editor->delete_requests.front(), element);
}

TEST_F(keystone_element_panels_test, AListRowDropsOntoAnotherThroughTheEditor) {
    kvn_keystone2element& other = make_element();
    other.keystone_element_name = "Stage Right";
    imgui->body = [&] {
        element->draw_list_entry(0);
        other.draw_list_entry(1);
    };
    // ImGui hides what follows ## but hashes it, so the row index keeps rows with equal names
    // apart.
    const auto from = imgui->locate(keystone_panel_imgui::id_of({"Stage Left##0"}));
    const auto to = imgui->locate(keystone_panel_imgui::id_of({"Stage Right##1"}));
    ASSERT_TRUE(from && to);
    // On the labels, clear of the arrows (a press on an arrow opens the row).
    imgui->drag(ImVec2(from->x + 40.0f, from->y), ImVec2(to->x + 40.0f, to->y));
    ASSERT_EQ(editor->moves.size(), 1u);
    // A move is recorded as the dragged element first and the one it was dropped on second.
    EXPECT_EQ(editor->moves.front().first, element);
    EXPECT_EQ(editor->moves.front().second, &other);
}

TEST_F(keystone_element_panels_test, HelperChoicesBeyondContentShowOnlyForAHelperImage) {
    imgui->set_open(keystone_panel_imgui::id_of({"Helpers"}), true);
    // Neither value counts as a helper image, so the additional choices stay hidden for both.
    for (const char* shown_as_content : {"", "Video"}) {
        element->helper_texture = shown_as_content;
        const std::string shown = imgui->frame();
        EXPECT_EQ(shown.find("Resolution"), std::string::npos) << "'" << shown_as_content << "'";
        EXPECT_EQ(shown.find("Use Element UV"), std::string::npos) << "'" << shown_as_content << "'";
    }
    element->helper_texture = "grid";
    const std::string shown = imgui->frame();
    EXPECT_NE(shown.find("Resolution"), std::string::npos);
    // Cleared after the earlier frames, so that a true afterwards comes from the click on the
    // checkbox.
    element->mesh_dirty = false;
    ASSERT_TRUE(imgui->click(keystone_panel_imgui::id_of({"Helpers", "Use Element UV"})));
    EXPECT_FALSE(element->use_element_uv);
    EXPECT_TRUE(element->mesh_dirty);
    EXPECT_EQ(element->helper_texture, "grid") << "an image missing from the list is kept until one is chosen";
}

TEST_F(keystone_element_panels_test, TheContextPopupRenamesOnEveryChange) {
    imgui->body = [this] {
        // OpenPopup has to run inside a frame and in the id scope where the popup is drawn, hence
        // from the body rather than from the test.
        if (open_popup) ImGui::OpenPopup(std::to_string(element->get_id()).c_str());
        open_popup = false;
        // Both views ask; a second drawing in one frame would take the
        // field's input from the first.
        element->draw_context_popups();
        element->draw_context_popups();
    };
    open_popup = true;
    imgui->frame(ImVec2(100.0f, 100.0f), false);
    // The last entry of ImGui's internal stack is the newest popup. Its Window stays null until
    // the popup has been drawn, so the check below covers that case as well as an empty stack.
    ImGuiWindow* popup = ImGui::GetCurrentContext()->OpenPopupStack.empty()
                             ? nullptr
                             : ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
    ASSERT_NE(popup, nullptr);
    // Items in a popup are hashed from the popup window's own id, so the id is built here from
    // that seed.
    const ImGuiID in_popup = ImHashStr("##Expression", 0, popup->ID);
    ASSERT_TRUE(imgui->click(in_popup));
    // Selecting the old name makes "B" replace it; "ar" then has to land behind the "B", which
    // shows that renaming in mid-edit does not disturb the field.
    imgui->select_all();
    imgui->type("B");
    EXPECT_EQ(element->keystone_element_name, "B") << "renamed while typing";
    imgui->type("ar");
    EXPECT_EQ(element->keystone_element_name, "Bar");
}

TEST_F(keystone_element_panels_test, AllTracksInTheTrackComboShowsTheRenderOutputAgain) {
    imgui->set_open(keystone_panel_imgui::id_of({"Content"}), true);
    element->video_track_number = 2;
    ASSERT_TRUE(imgui->click(content_item("Track")));
    // ImGui names combo popups by nesting depth; 00 is the outermost.
    ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
    ASSERT_NE(popup, nullptr);
    const int first = 0;
    // Repeats the hashing of a row drawn under PushID(0): window id, then the integer index, then
    // the label. The index must be an int, since its bytes are hashed.
    const ImGuiID all_tracks = ImHashStr("All Tracks", 0, ImHashData(&first, sizeof(first), popup->ID));
    ASSERT_TRUE(imgui->click(all_tracks));
    EXPECT_EQ(element->video_track_number, 0);
    EXPECT_NE(imgui->frame().find("(x) Render Output"), std::string::npos) << "the next frame shows the source";
}

TEST_F(keystone_element_panels_test, ARowOfAnElementTheEditorNoLongerListsMovesNothing) {
    kvn_keystone2element& other = make_element();
    other.keystone_element_name = "Stage Right";
    imgui->body = [&] {
        element->draw_list_entry(0);
        other.draw_list_entry(1);
    };
    const auto from = imgui->locate(keystone_panel_imgui::id_of({"Stage Left##0"}));
    const auto to = imgui->locate(keystone_panel_imgui::id_of({"Stage Right##1"}));
    // Both positions are taken while the element is still listed, so the drag below makes the same
    // gesture as in the test that expects a move.
    ASSERT_TRUE(from && to);
    // Taken out of the list while its row is dragged.
    std::erase(editor->elements, element);
    imgui->drag(ImVec2(from->x + 40.0f, from->y), ImVec2(to->x + 40.0f, to->y));
    EXPECT_TRUE(editor->moves.empty());
}

}  // namespace
