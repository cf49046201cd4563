// The Clip Trigger settings panel drawn in headless ImGui frames with
// pointer and keys fed per frame, on real trigger cells and a preload bank
// of fake preloads: the preload choice, the timing and modes copied to the
// selection with one undo state per gesture, the subtitle editor and the
// transport with its rehearsal points.
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clips/kvn_clip_fixture.h"
#include "imgui/kvn_imgui_gl_fixture.h"
#include "kvn_playlist_fixture.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"
#include "support/kvn_fake_track_services.h"

namespace kvn_playlist_test {
namespace {

// The frame buffer and the panel's window both have this size and the window sits at 0, 0, so
// window positions can be used as pointer positions without a conversion.
constexpr int panel_width = 900;
constexpr int panel_height = 700;

// Drives the panel as a user would. A test sets shown, finds an item by moving the pointer until
// ImGui reports its id as hovered, and then clicks, drags or types there. No item position is
// written into the tests, so a changed layout breaks them only if an item leaves the column that
// is searched.
class PlaylistTriggerPanelTest : public kvn_test::imgui_gl_test {
protected:
    PlaylistTriggerPanelTest() : imgui_gl_test(panel_width, panel_height) {}
    void SetUp() override {
        imgui_gl_test::SetUp();
        reset_error_session();
        ImGuiIO& io = ImGui::GetIO();
        // Maps each ImGui key to itself, so that key() can index KeysDown with the ImGuiKey values
        // directly.
        for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
        io.MousePos = ImVec2(-100.0f, -100.0f);
        // Presses in quick frames are no double clicks (which turn a drag
        // field into a text field).
        io.MouseDoubleClickTime = 0.0f;
        main_frame.emplace();
        services.store = &*cfg;
        services.widgets = registry.get();
        // Stored before the playlist is built, as nothing here resizes the grid afterwards. The
        // tests place cells up to column 1 and cue 2.
        cfg->set_int("/windows/misc/playlistgrid", "cols", 2);
        cfg->set_int("/windows/misc/playlistgrid", "cues", 4);
        playlist = std::make_unique<kvn_playlist>(services);
        // A bank of 64 places.
        services.place_count = 64;
        // Names count from 1 while the preloads map counts from 0: "place 5" is PreloadIndex 5 and
        // the map's entry 4.
        for (int n = 1; n <= 64; ++n) services.names.push_back(wxString::Format("place %d", n));
    }
    void TearDown() override {
        // Layers and clips are made with new and held here by weak references, so they have to be
        // destroyed by hand. The layers go first because they hold clips, and both go before the
        // playlist whose cells refer to them.
        for (kvn_wptr<kvn_layer>& layer : layers) layer.destroy_target();
        for (kvn_wptr<kvn_clip>& clip : clips) clip.destroy_target();
        playlist.reset();
        main_frame.reset();
        imgui_gl_test::TearDown();
    }

    kvn_playlistcontainer& grid() const { return playlist->grid(0); }
    kvn_playlistitem_trigger& trigger(std::uint32_t column, std::uint32_t cue) {
        grid().set_new_item(kvn_pack_position(column, cue), kvn_playlistitem_trigger::type_code);
        // The cast is to a reference, so a cell of another type throws std::bad_cast instead of
        // giving a null pointer.
        return dynamic_cast<kvn_playlistitem_trigger&>(*grid().get_item(kvn_pack_position(column, cue)));
    }
    kvn_clip& make_clip(unsigned frames, int kind) {
        // The clip gets a raw pointer to its media, so the fixture keeps the media until after the
        // clips are destroyed. A movie has 40 ms per frame, so the usual 250 frames last about 10
        // seconds; a picture has no frame time.
        medias.push_back(
            std::make_unique<kvn_test::clip_fake_media>(frames, kind == kvn_media_kind::movie ? 40.0f : 0.0f, kind));
        auto* clip = new kvn_clip(clip_services);
        clip->set_media(medias.back().get(), true);
        clips.emplace_back(clip);
        return *clip;
    }
    kvn_clip& add_preload(std::int32_t place, unsigned frames = 250, int kind = kvn_media_kind::movie) {
        kvn_clip& clip = make_clip(frames, kind);
        // The place counts from 0, so a preload for the cell's index 5 belongs at 4.
        services.preloads[place] = kvn_wptr<kvn_clip>(&clip);
        return clip;
    }
    // The cell's clip runs on a layer.
    kvn_clip& run(kvn_playlistitem_trigger& cell) {
        // Gives the cell a layer with a clip of its own. This clip is not the preload, so a test
        // can tell whether an edit reached the running clip.
        auto* layer = new kvn_layer(layer_services);
        layers.emplace_back(layer);
        kvn_clip& clip = make_clip(250, kvn_media_kind::movie);
        layer->set_clip(kvn_wptr<kvn_clip>(&clip));
        cell.set_layer(layers.back());
        return clip;
    }

    // One frame of the shown cell's panel; the pointer and button as given.
    void frame(ImVec2 pointer, bool left = false) {
        // Input is set before the frame begins, since ImGui works out hovering and button changes
        // at its start. shown must point to a cell by then; it is used without a check.
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pointer;
        io.MouseDown[0] = left;
        frame_over({20, 20, 20, 255}, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(panel_width, panel_height));
            ImGui::Begin("trigger_panel", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            shown->draw_settings();
            ImGui::End();
        });
    }
    void click(ImVec2 at) {
        // Three frames: the item has to be hovered before the press counts for it, and ImGui's
        // buttons act on the release, so the effect comes with the last one.
        frame(at);
        frame(at, true);
        frame(at);
    }
    void key(int which, bool ctrl = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = ctrl;
        io.KeysDown[which] = true;
        // One frame with the key down and one with it up. Without the second, the next press of
        // the same key would look like a held key and not like a new press.
        frame(io.MousePos);
        io.KeysDown[which] = false;
        io.KeyCtrl = false;
        frame(io.MousePos);
    }
    void type(const char* text) {
        for (const char* c = text; *c; ++c) ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(*c));
        frame(ImGui::GetIO().MousePos);
    }
    // Clicks the text field, replaces its text and presses Enter.
    void enter_text(ImVec2 at, const char* text) {
        click(at);
        // Ctrl+A selects the old text, so the typed characters replace it instead of being
        // inserted into it.
        key(ImGuiKey_A, true);
        type(text);
        key(ImGuiKey_Enter);
    }

    static ImGuiWindow* open_window(const std::string& prefix) {
        ImGuiWindow* found = nullptr;
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
            const std::string name = window->Name;
            // Child windows carry their parent's name before a "/".
            const bool child = name.find('/', prefix.size()) != std::string::npos;
            // ImGui keeps closed windows in its list, so without Active a popup that has gone
            // would still be found.
            if (window->Active && name.rfind(prefix, 0) == 0 && !child) found = window;
        }
        return found;
    }
    static ImGuiWindow* panel_window() { return open_window("trigger_panel/playlistitem_panel"); }
    // The id of an item of the trigger tab.
    static ImGuiID tab_item(const char* label) {
        // Rebuilds the id as ImGui does, by hashing down the id stack from window to tab bar to
        // tab to label. With "###" the tab's visible title does not enter the hash. The window is
        // used without a check, so the panel must have been drawn before.
        const ImGuiID bar = ImHashStr("playlist_item_tab_bar", 0, panel_window()->ID);
        return ImHashStr(label, 0, ImHashStr("###699", 0, bar));
    }
    // Moves the pointer down the window at a fraction of its width until
    // the item is hovered; where it was, if anywhere.
    std::optional<ImVec2> hover(ImGuiWindow* window, ImGuiID id, float x_fraction = 0.02f) {
        if (!window) return std::nullopt;
        const float x = window->Pos.x + x_fraction * window->Size.x + 4.0f;
        const ImVec2 top = window->Pos;
        const ImVec2 size = window->Size;
        // One frame per 3 pixels, fine enough not to step over a row of text height. On success
        // the pointer stays on the item, so a click at the returned point starts from a hovered
        // item.
        for (float y = top.y + 2.0f; y < top.y + size.y; y += 3.0f) {
            frame(ImVec2(x, y));
            if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x, y);
        }
        return std::nullopt;
    }
    std::optional<ImVec2> hover_tab_item(const char* label, float x_fraction = 0.02f) {
        // Draws the panel once with the pointer away from it. This makes sure its window exists
        // before the next line takes the id from it, and clears hovering left from an earlier
        // search.
        frame(ImVec2(-100, -100));
        return hover(panel_window(), tab_item(label), x_fraction);
    }
    // Opens the combo and picks its entry.
    void pick(const char* combo, float x_fraction, int entry, const char* text) {
        // An ASSERT in a helper returns from the helper alone; the test goes on and fails again at
        // its own checks.
        const auto at = hover_tab_item(combo, x_fraction);
        ASSERT_TRUE(at) << combo;
        click(*at);
        frame(*at);  // the list takes its size in its second frame
        ImGuiWindow* list = open_window("##Combo_");
        ASSERT_NE(list, nullptr);
        // An entry's id is built from its number, counted from 0, and its text, so both have to
        // match the list.
        const auto item = hover(list, ImHashStr(text, 0, ImHashData(&entry, sizeof(entry), list->ID)), 0.5f);
        ASSERT_TRUE(item) << text;
        click(*item);
    }
    // Presses at from, moves the pointer through the points and releases.
    void drag(ImVec2 from, const std::vector<float>& xs) {
        frame(from);
        frame(from, true);
        // Each x is a frame of its own, so the panel sees separate movements. They add up to one
        // gesture because the button stays down throughout.
        for (float x : xs) frame(ImVec2(x, from.y), true);
        frame(ImVec2(xs.back(), from.y));
        frame(ImVec2(xs.back(), from.y));
    }

    kvn_test::temp_home home;
    kvn_test::scratch_config cfg;
    kvn_undo_history history;
    // Takes a reference to the history above it, so it has to be declared after it; members are
    // destroyed in reverse order and the installation ends first.
    kvn_scoped_install<kvn_undo_history> history_installed{history};
    kvn_test::log_recorder log;
    fake_services services;
    std::optional<kvn_test::main_frame_scope> main_frame;
    std::unique_ptr<kvn_playlist> playlist;
    // Members from here on are destroyed before the playlist when the fixture goes, which is why
    // TearDown() takes the layers, clips and playlist apart by itself and in its own order.
    kvn_test::clip_fake_services clip_services;
    kvn_test::default_track_services layer_services;
    std::vector<std::unique_ptr<kvn_test::clip_fake_media>> medias;
    std::vector<kvn_wptr<kvn_clip>> clips;
    std::vector<kvn_wptr<kvn_layer>> layers;
    kvn_playlistitem_trigger* shown = nullptr;
};

TEST_F(PlaylistTriggerPanelTest, ThePreloadIsChosenByNumberNameOrRangeAndOpenedForEditing) {
    kvn_playlistitem_trigger& cell = trigger(0, 0);
    shown = &cell;
    grid().select_item(kvn_wptr<kvn_playlistitem>(&cell));
    // A text here means that a range is chosen. The Fixed button leaves that mode by clearing it.
    cell.PreloadIndexString = "3-5";
    const auto fixed = hover_tab_item("Fixed##801");
    ASSERT_TRUE(fixed);
    click(*fixed);
    EXPECT_EQ(cell.PreloadIndexString, "");

    // Typed numbers are held to 1 .. max(500, places).
    const auto index = hover_tab_item("Preload Index##811");
    ASSERT_TRUE(index);
    // With 64 places the upper end is max(500, 64) = 500. The 7 has to come last: it stays in the
    // cell, and the range button below takes it over as its first text.
    for (const auto& [typed, held] : {std::pair{"0", 1}, std::pair{"100000", 500}, std::pair{"7", 7}}) {
        enter_text(*index, typed);
        EXPECT_EQ(cell.PreloadIndex, held) << typed;
    }
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());

    const auto range = hover_tab_item("Random Range##802", 0.1f);
    ASSERT_TRUE(range);
    click(*range);
    EXPECT_EQ(cell.PreloadIndexString, "7") << "the range starts from the index";
    const auto range_field = hover_tab_item("Range##833");
    ASSERT_TRUE(range_field);
    enter_text(*range_field, "2-4");
    EXPECT_EQ(cell.PreloadIndexString, "2-4");
    click(*hover_tab_item("Fixed##801"));

    // Entry 4 counted from 0 is "place 5", and the cell's index counts from 1, so it becomes 5.
    // The preload is therefore added at place 4, which is also the number the editor is opened
    // with.
    pick("Preload Name##819", 0.02f, 4, "place 5");
    EXPECT_EQ(cell.PreloadIndex, 5);

    // With a preload at the place: edit and close it.
    add_preload(4);
    services.preview_layer = true;
    const auto edit = hover_tab_item("Edit Preload##853");
    ASSERT_TRUE(edit);
    click(*edit);
    EXPECT_EQ(services.edited_place, 4);
    EXPECT_GT(services.editor_draws, 0) << "the open place's editor is drawn in the panel";
    // Edit and Close are one button with two labels. ImGui hashes the whole label, also the part
    // before "##", so each has its own id and finding this one shows that the place is open.
    const auto close = hover_tab_item("Close Preload##853");
    ASSERT_TRUE(close);
    click(*close);
    EXPECT_EQ(services.edited_place, -33);
    EXPECT_FALSE(services.looked_up_places.empty());
    // The highest index that can be typed is 500, which is place 499. The 100000 entered above
    // must have been held before it was used for a lookup.
    for (std::int32_t place : services.looked_up_places) EXPECT_LT(place, 500);
}

TEST_F(PlaylistTriggerPanelTest, EditsReachEverySelectedTriggerWithOneUndoStatePerGesture) {
    kvn_playlistitem_trigger& cell = trigger(0, 0);
    kvn_playlistitem_trigger& other = trigger(1, 2);
    shown = &cell;
    grid().select_item(kvn_wptr<kvn_playlistitem>(&cell));
    grid().toggle_selection(kvn_wptr<kvn_playlistitem>(&other));
    ASSERT_EQ(grid().selected_cells().size(), 2u);
    // Counted after the selection is made, so the difference below comes from the drag alone.
    const std::size_t cell_states = cell.stored_undo_states();
    const std::size_t other_states = other.stored_undo_states();

    const auto fade_in = hover_tab_item("Fade in (ms)##906", 0.52f);
    ASSERT_TRUE(fade_in);
    // The first move of 2 pixels is still under ImGui's drag threshold; the next two add 3 + 2 = 5
    // steps of 250 ms to the initial 1000. The value changes in two frames, yet each cell stores a
    // single undo state.
    drag(*fade_in, {fade_in->x + 2, fade_in->x + 5, fade_in->x + 7});
    EXPECT_EQ(cell.FadeInTime, 1000 + 5 * 250);
    EXPECT_EQ(other.FadeInTime, cell.FadeInTime);
    EXPECT_EQ(cell.stored_undo_states(), cell_states + 1);
    EXPECT_EQ(other.stored_undo_states(), other_states + 1);

    pick("Item trigger mode##947", 0.52f, 1, "auto");
    EXPECT_EQ(other.ClipTriggerMode, "auto");
    const auto repeat = hover_tab_item("Repeat Count##958", 0.52f);
    ASSERT_TRUE(repeat);
    // Again the first 2 pixels do not count, which leaves 3 steps from 0. A count above 0 also
    // switches the play mode to loop.
    drag(*repeat, {repeat->x + 2, repeat->x + 5});
    EXPECT_EQ(cell.RepeatPlayback, 3);
    EXPECT_EQ(other.RepeatPlayback, 3);
    EXPECT_EQ(cell.ClipPlayMode, "loop");
    EXPECT_EQ(other.ClipPlayMode, "loop");
    // Seven steps down from 3 would be -4; the count is held at 0, and that switches the play mode
    // back to oneshot.
    drag(*repeat, {repeat->x - 2, repeat->x - 9});
    EXPECT_EQ(cell.RepeatPlayback, 0);
    EXPECT_EQ(other.ClipPlayMode, "oneshot");

    // A play mode chosen while the clip runs reaches the clip.
    kvn_clip& running = run(cell);
    pick("Item trigger mode##947", 0.52f, 2, "manual");
    pick("Clip play mode##938", 0.52f, 0, "loop");
    EXPECT_EQ(cell.ClipPlayMode, "loop");
    EXPECT_EQ(other.ClipPlayMode, "loop");
    EXPECT_EQ(running.get_play_mode_name(), "loop");
}

TEST_F(PlaylistTriggerPanelTest, TheSubtitleEditorShowsLinesAndCommitsThemJoinedToTheSelection) {
    kvn_playlistitem_trigger& cell = trigger(0, 0);
    kvn_playlistitem_trigger& other = trigger(0, 1);
    shown = &cell;
    grid().select_item(kvn_wptr<kvn_playlistitem>(&cell));
    grid().toggle_selection(kvn_wptr<kvn_playlistitem>(&other));
    cell.PreloadTitleTextString = "a;b";
    cell.make_subtitle();
    // The request is taken up when the panel is drawn, which opens the popup and clears the flag.
    // The second frame lets the text box take the keyboard.
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    EXPECT_FALSE(playlist->trigger_panel.subtitle_popup_requested);
    ImGuiWindow* popup = open_window("##Popup_");
    ASSERT_NE(popup, nullptr);
    const ImGuiInputTextState& state = ImGui::GetCurrentContext()->InputTextState;
    ASSERT_EQ(ImGui::GetCurrentContext()->ActiveId, ImHashStr("Text##728", 0, popup->ID)) << "the box has the keys";
    // The cell keeps its lines in one string with ";" between them, and the editor shows each on
    // its own row. Committing turns the line breaks back into ";".
    EXPECT_EQ(std::string(state.TextA.Data), "a\nb");
    key(ImGuiKey_A, true);
    type("first");
    key(ImGuiKey_Enter, true);  // Ctrl+Enter: a new line
    type("second");
    key(ImGuiKey_Enter);
    EXPECT_EQ(cell.PreloadTitleTextString, "first;second");
    EXPECT_EQ(other.PreloadTitleTextString, "first;second");
    frame(ImVec2(-100, -100));
    EXPECT_EQ(open_window("##Popup_"), nullptr) << "the popup closed";
}

TEST_F(PlaylistTriggerPanelTest, TheTransportSeeksByTimecodeAndMovesRehearsalPoints) {
    kvn_playlistitem_trigger& cell = trigger(0, 0);
    shown = &cell;
    grid().select_item(kvn_wptr<kvn_playlistitem>(&cell));
    kvn_clip& preload = add_preload(0);
    const double length = preload.get_length_ms();
    // The timecodes entered below go up to 4 seconds, so the clip has to be longer than that for
    // them not to be cut off at its end.
    ASSERT_GT(length, 9000.0);

    // The pause button pauses the playlist and remembers it.
    const auto pause = hover_tab_item("\xef\x81\x8c");
    ASSERT_TRUE(pause);
    click(*pause);
    EXPECT_TRUE(playlist->is_paused());
    EXPECT_EQ(cfg->get_int("/windows/misc/playlistgrid", "checkbox_playlist_triggeritem_autopause", 0), 1);
    // The label is part of the id, so the button has to be looked up again under its new one.
    EXPECT_TRUE(hover_tab_item("\xef\x81\x8b")) << "the button now shows play";

    const auto time = hover_tab_item("##smtpe", 0.05f);
    ASSERT_TRUE(time);
    enter_text(*time, "00:00:04:00");  // frame 100 of 250
    // Timecodes are hours, minutes, seconds and frames. At 40 ms a frame, 4 seconds are frame 100.
    // The length cancels out of the expected value, which is 4000 ms within one.
    EXPECT_NEAR(preload.get_position() * length, 100.0 / (length / 40.0) * length, 1.0);
    EXPECT_TRUE(playlist->is_paused());

    // Rehearsal: an in point after the out point takes the out point along.
    playlist->rehearsal_mode = true;
    cell.RehearsalInTime = 0;
    cell.RehearsalOutTime = 2000;
    const auto in_field = hover_tab_item("-##txt_r_in", 0.78f);
    ASSERT_TRUE(in_field);
    // 3 seconds are frame 75, or 3000 ms. That is later than the out point at 2000, so the out
    // point has to follow to keep the range from turning round.
    enter_text(*in_field, "00:00:03:00");
    EXPECT_NEAR(cell.RehearsalInTime, 75.0 / (length / 40.0) * length, 1.0);
    EXPECT_EQ(cell.RehearsalOutTime, cell.RehearsalInTime);
}

TEST_F(PlaylistTriggerPanelTest, ADragStartedAtTheOutPointMovesItPastTheInPoint) {
    kvn_playlistitem_trigger& cell = trigger(0, 0);
    shown = &cell;
    grid().select_item(kvn_wptr<kvn_playlistitem>(&cell));
    kvn_clip& preload = add_preload(0);
    const double length = preload.get_length_ms();
    playlist->rehearsal_mode = true;
    cell.RehearsalInTime = static_cast<std::int32_t>(0.3 * length);
    cell.RehearsalOutTime = static_cast<std::int32_t>(0.8 * length);
    const auto on_slider = hover_tab_item("##set_time", 0.5f);
    ASSERT_TRUE(on_slider);
    // The slider's ends along its row.
    const ImGuiID slider = tab_item("##set_time");
    // Finds both ends by hovering from the left and from the right in steps of 2 pixels, as the
    // slider's width depends on the layout. If either search finds nothing its end stays 0 and the
    // ASSERT below stops the test.
    float left = 0.0f;
    for (float x = 0.0f; x < panel_width; x += 2.0f) {
        frame(ImVec2(x, on_slider->y));
        if (ImGui::GetCurrentContext()->HoveredId == slider) {
            left = x;
            break;
        }
    }
    float right = 0.0f;
    for (float x = panel_width - 1.0f; x > left; x -= 2.0f) {
        frame(ImVec2(x, on_slider->y));
        if (ImGui::GetCurrentContext()->HoveredId == slider) {
            right = x;
            break;
        }
    }
    ASSERT_GT(right - left, 200.0f);
    // Grab padding 2 and a grab of 10 pixels on either end.
    const auto x_of = [&](double fraction) {
        // The grab's centre cannot get nearer to an end than the padding plus half the grab, 2 + 5
        // = 7 pixels, so fraction 0 lies at left + 7 and the usable width is 14 less than the
        // whole.
        return static_cast<float>(left + 7.0 + fraction * (right - left - 14.0));
    };
    const double position = preload.get_position();
    // Starts just beside the out point at 0.8 and passes the in point at 0.3 between the third and
    // the fourth position. The drag has to stay with the out point it began on, even where the in
    // point is nearer.
    drag(ImVec2(x_of(0.795), on_slider->y), {x_of(0.6), x_of(0.4), x_of(0.2), x_of(0.1)});
    EXPECT_NEAR(cell.RehearsalOutTime / length, 0.1, 0.02);
    EXPECT_EQ(cell.RehearsalInTime, cell.RehearsalOutTime) << "the in point was lowered with it";
    EXPECT_DOUBLE_EQ(preload.get_position(), position) << "the clip was not moved";
    EXPECT_FALSE(playlist->trigger_panel.drag_active);

    // Outside rehearsal mode, without a running clip, a drag changes nothing.
    playlist->rehearsal_mode = false;
    const std::int32_t out = cell.RehearsalOutTime;
    // The preload is there but nothing runs on a layer, as run() was not called, so the slider has
    // nothing to move.
    drag(ImVec2(x_of(0.5), on_slider->y), {x_of(0.6), x_of(0.7)});
    EXPECT_EQ(cell.RehearsalOutTime, out);
    EXPECT_DOUBLE_EQ(preload.get_position(), position);
}

TEST_F(PlaylistTriggerPanelTest, APictureOrAnEmptyPlaceDrawsNoTimeFields) {
    kvn_playlistitem_trigger& cell = trigger(0, 0);
    shown = &cell;
    grid().select_item(kvn_wptr<kvn_playlistitem>(&cell));
    add_preload(0, 1, kvn_media_kind::picture);
    playlist->rehearsal_mode = true;
    frame(ImVec2(-100, -100));
    EXPECT_FALSE(hover_tab_item("##smtpe", 0.05f));
    EXPECT_FALSE(hover_tab_item("##set_time", 0.5f));
    // Shows that the panel was drawn at all; without this the two missing fields above would also
    // be explained by an empty panel.
    EXPECT_TRUE(hover_tab_item("Edit Preload##853")) << "the form is drawn";
    // A place far past the bank: no preload, the form without transport.
    cell.PreloadIndex = 65535;
    frame(ImVec2(-100, -100));
    EXPECT_TRUE(hover_tab_item("Preload Index##811"));
    EXPECT_FALSE(hover_tab_item("Edit Preload##853"));
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());
}

}  // namespace
}  // namespace kvn_playlist_test
