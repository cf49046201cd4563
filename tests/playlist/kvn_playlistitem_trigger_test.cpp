// The Clip Trigger cell's record: a new cell's defaults, its file element
// in English whatever the interface language, range texts, a damaged
// element, its undo states and edits copied to the selection.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kvn_playlist_fixture.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"
#include "support/kvn_test_locale.h"

namespace kvn_playlist_test {
namespace {

using PlaylistTriggerDataTest = playlist_fixture;
using PlaylistCellXmlTriggerTest = playlist_fixture;

// Each call puts a new cell with default values at the position, and a test may call it again for
// the same place to start over.
kvn_playlistitem_trigger& trigger_at(kvn_playlistcontainer& grid, std::uint32_t column, std::uint32_t cue) {
    grid.set_new_item(kvn_pack_position(column, cue), kvn_playlistitem_trigger::type_code);
    return dynamic_cast<kvn_playlistitem_trigger&>(*grid.get_item(kvn_pack_position(column, cue)));
}

// A cell of another kind that counts the changes it hears of.
class counting_cell final : public kvn_playlistitem {
public:
    // The type differs from the trigger's 1, so an edit meant for triggers has to pass this cell
    // over while still telling it about the change.
    counting_cell(kvn_playlistcontainer& grid, std::uint64_t position) : kvn_playlistitem(grid, position) { Type = 98; }
    void draw_settings() override {}
    wxString get_description() override { return {}; }
    void on_data_changed() override { ++changes; }
    int changes = 0;
};

TEST_F(PlaylistTriggerDataTest, ANewCellTakesItsPlaceFromItsCueAndTheKindsDefaults) {
    grid().resize(2, 6);
    kvn_playlistitem_trigger& cell = trigger_at(grid(), 1, 4);
    EXPECT_EQ(cell.Type, 1);
    // Cues count from 0 and preload places from 1, so a cell made at cue 4 starts with place 5.
    EXPECT_EQ(cell.PreloadIndex, 5);
    EXPECT_EQ(cell.get_preload_index(), 5);
    EXPECT_EQ(cell.PreloadIndexString, "");
    EXPECT_EQ(cell.FadeInTime, 1000);
    EXPECT_EQ(cell.FadeOutTime, 1000);
    EXPECT_EQ(cell.StartDelay, 0);
    EXPECT_EQ(cell.RepeatPlayback, 0);
    // -33 means that no rehearsal range has been chosen yet; it is not a time.
    EXPECT_EQ(cell.RehearsalInTime, -33);
    EXPECT_EQ(cell.RehearsalOutTime, -33);
    EXPECT_EQ(cell.ClipPlayMode, "oneshot");
    EXPECT_EQ(cell.ClipTriggerMode, "manual");
    EXPECT_EQ(cell.get_clip_trigger_mode(), "manual");
    EXPECT_EQ(cell.PreloadTriggerTextOrMedia, "media");
    EXPECT_TRUE(cell.ClearOnEnd);
    EXPECT_TRUE(cell.is_media_mode());
    EXPECT_FALSE(cell.get_layer());
    EXPECT_EQ(cell.get_saved_key_in(), -33.0f);
    EXPECT_EQ(color_to_string(cell.CellColor), "0.133333 0.568627 0.258824 1.000000");
    // Creating the cell also stores its default color in the configuration. The last argument is
    // what a missing key returns, so the check fails if nothing was written.
    EXPECT_EQ(cfg->get_string("/windows/misc/playlistgrid/plitemcolor", "PlaylistItemTrigger", "missing"),
              "0.133333 0.568627 0.258824 1.000000");
    cell.update_label();
    EXPECT_EQ(cell.get_text(), wxString::FromUTF8("\xef\x81\xb1 Trigger Clip")) << "no preload at its place";
    EXPECT_EQ(cell.play_mode_choices, (std::vector<wxString>{"loop", "oneshot", "stop"}));
    EXPECT_EQ(cell.trigger_mode_choices, (std::vector<wxString>{"default", "auto", "manual", "manual, end clip"}));
    // The first entry is the automatic choice, so a stored TriggerLayer of 0 means "First Free"
    // and the numbered layers start at 1.
    EXPECT_EQ(cell.layer_choices, (std::vector<wxString>{"First Free", "Layer 1", "Layer 2", "Layer 3"}));
    EXPECT_EQ(cell.track_choices, (std::vector<wxString>{"Active Track", "Track 1", "Track 2"}));
    EXPECT_EQ(cell.stored_undo_states(), 1u);
    // The state stored at creation is the base that a later undo returns to. If it entered the
    // pending step, creating a cell would count as an edit.
    EXPECT_FALSE(history.pending_step.objects.contains(cell.self())) << "the first state enters no undo step";

    // Switching to text does two things: the mode word changes, and the trigger panel is asked to
    // open its subtitle popup.
    cell.make_subtitle();
    EXPECT_EQ(cell.PreloadTriggerTextOrMedia, "text");
    EXPECT_FALSE(cell.is_media_mode());
    EXPECT_TRUE(playlist->trigger_panel.subtitle_popup_requested);
}

TEST_F(PlaylistCellXmlTriggerTest, TheElementWritesItsAttributesInOrderWithoutThePlacementMirrors) {
    grid().resize(2, 4);
    kvn_playlistitem_trigger& cell = trigger_at(grid(), 1, 2);
    cell.PreloadIndexString = "1-12";
    cell.PreloadTitleTextString = wxString::FromUTF8("Grüße;zweite Zeile");
    cell.set_trigger_mode("auto");
    // The layer and track get values other than 0 so that their absence from the element below is
    // a real result and not a skipped default.
    cell.TriggerLayer = 4;
    cell.TriggerTrack = 2;
    cell.RepeatPlayback = 2;
    cell.ClearOnEnd = false;
    cell.StartDelay = 250;
    cell.RehearsalInTime = 100;
    cell.RehearsalOutTime = 900;
    cell.update_label();
    // The order of the attributes is part of the expectation. PreloadIndex is 3 because the cell
    // is at cue 2, and the range text is written next to it unchanged. TriggerLayer and
    // TriggerTrack do not appear.
    EXPECT_EQ(xml_of(cell),
              "<PlaylistItemTrigger PreloadTriggerTextOrMedia=\"media\" PreloadIndex=\"3\" PreloadIndexString=\"1-12\" "
              "PreloadTitleTextString=\"Grüße;zweite Zeile\" ClipPlayMode=\"oneshot\" ClipTriggerMode=\"auto\" "
              "RepeatPlayback=\"2\" ClearOnEnd=\"0\" StartDelay=\"250\" FadeInTime=\"1000\" FadeOutTime=\"1000\" "
              "RehearsalInTime=\"100\" RehearsalOutTime=\"900\" PreviousPosCol=\"1\" PreviousPosCue=\"2\" Type=\"1\" "
              "Comment=\"\xEF\x81\xB1 Trigger Clip\" CellText=\"\" ActionSkipAlways=\"0\" ActionSkipInRehearsal=\"0\" "
              "ActionOnlyInRehearsal=\"0\"><CellColor><color r=\"0.133333\" g=\"0.568627\" b=\"0.258824\" a=\"1\" />"
              "</CellColor></PlaylistItemTrigger>");

    kvn_playlistitem_trigger& copy = trigger_at(grid(), 0, 0);
    auto element = parse(xml_of(cell));
    // Loading draws a new index from the range "1-12", so the copy need not match the 3 in the
    // element and only the bounds can be checked.
    copy.load_xml(element.get(), 0);
    EXPECT_EQ(copy.PreloadTitleTextString, cell.PreloadTitleTextString);
    EXPECT_EQ(copy.ClipTriggerMode, "auto");
    EXPECT_FALSE(copy.ClearOnEnd);
    EXPECT_EQ(copy.RehearsalOutTime, 900);
    EXPECT_GE(copy.PreloadIndex, 1);
    EXPECT_LE(copy.PreloadIndex, 12);
    EXPECT_EQ(copy.TriggerLayer, 0) << "the placement lives with the preload";
    EXPECT_TRUE(errors().empty());
}

// The choice words in German: the cell holds them translated, the file in
// English, and reading translates them again.
class PlaylistCellXmlTriggerGermanTest : public playlist_fixture {
protected:
    void SetUp() override {
        playlist_fixture::SetUp();
        // The catalog has to be in place before a cell is made, since a new cell takes its words
        // in the current language. It is held in an optional so that its lifetime can start after
        // the base SetUp and end before the base TearDown.
        german_.emplace("kvn_trigger_de", "de",
                        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                        "msgid \"oneshot\"\nmsgstr \"einmal\"\n"
                        "msgid \"loop\"\nmsgstr \"Schleife\"\n"
                        "msgid \"manual\"\nmsgstr \"manuell\"\n"
                        "msgid \"auto\"\nmsgstr \"automatisch\"\n"
                        "msgid \"media\"\nmsgstr \"Medien\"\n"
                        "msgid \"text\"\nmsgstr \"Text\"\n"
                        "msgid \"Layer\"\nmsgstr \"Ebene\"\n");
    }
    void TearDown() override {
        // The translations are removed first, so the base fixture is taken down without the German
        // words and later tests start without them.
        german_.reset();
        playlist_fixture::TearDown();
    }
    std::optional<kvn_test::scoped_catalog_translations> german_;
};

TEST_F(PlaylistCellXmlTriggerGermanTest, FilesHoldEnglishWordsAndReadBackTranslated) {
    grid().resize(1, 2);
    kvn_playlistitem_trigger& cell = trigger_at(grid(), 0, 0);
    EXPECT_EQ(cell.ClipPlayMode, "einmal");
    EXPECT_EQ(cell.ClipTriggerMode, "manuell");
    EXPECT_EQ(cell.PreloadTriggerTextOrMedia, "Medien");
    // The mode is recognized although the cell holds "Medien", so the check cannot be a plain
    // comparison with the English word.
    EXPECT_TRUE(cell.is_media_mode());
    EXPECT_EQ(cell.layer_choices[1], "Ebene 1");
    const std::string xml = xml_of(cell);
    EXPECT_NE(xml.find("PreloadTriggerTextOrMedia=\"media\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("ClipPlayMode=\"oneshot\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("ClipTriggerMode=\"manual\""), std::string::npos) << xml;

    kvn_playlistitem_trigger& other = trigger_at(grid(), 0, 1);
    // All three words differ from the new cell's defaults, so each German value below must come
    // from reading the element.
    auto element = parse(
        "<PlaylistItemTrigger PreloadTriggerTextOrMedia=\"text\" ClipPlayMode=\"loop\" ClipTriggerMode=\"auto\"/>");
    other.load_xml(element.get(), 0);
    EXPECT_EQ(other.PreloadTriggerTextOrMedia, "Text");
    EXPECT_EQ(other.ClipPlayMode, "Schleife");
    EXPECT_EQ(other.ClipTriggerMode, "automatisch");
    EXPECT_FALSE(other.is_media_mode());
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistCellXmlTriggerTest, RangeTextsDrawTheIndexOnLoadAndATextWithoutNumbersGivesZero) {
    // Each range has just one possible result, so the test can expect exact numbers although
    // loading draws an index: "3-3" can give nothing but 3. A text without digits gives 0.
    const struct {
        const char* range;
        std::int32_t index;
    } rows[] = {{"3-3", 3}, {"7", 7}, {"2x5", 5}, {"abc", 0}, {"-", 0}};
    kvn_playlistitem_trigger& cell = trigger_at(grid(), 0, 0);
    for (const auto& row : rows) {
        // The element also carries PreloadIndex 9. It never shows up in the results, so a range
        // text wins over the stored index even when it yields 0.
        auto element =
            parse(std::string("<PlaylistItemTrigger PreloadIndex=\"9\" PreloadIndexString=\"") + row.range + "\"/>");
        cell.load_xml(element.get(), 0);
        EXPECT_EQ(cell.PreloadIndex, row.index) << row.range;
    }
    auto fixed = parse("<PlaylistItemTrigger PreloadIndex=\"9\" PreloadIndexString=\"\"/>");
    cell.load_xml(fixed.get(), 0);
    EXPECT_EQ(cell.PreloadIndex, 9);
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistCellXmlTriggerTest, MissingAttributesKeepTheirValuesAndADamagedOneStopsReadingWithLs002) {
    grid().resize(1, 3);
    kvn_playlistitem_trigger& cell = trigger_at(grid(), 0, 0);
    // 400 differs from the default of 1000, so the check after loading can tell a kept value from
    // one that was reset.
    cell.FadeInTime = 400;
    auto partial = parse("<PlaylistItemTrigger FadeOutTime=\"2500\" ClearOnEnd=\"2\"/>");
    cell.load_xml(partial.get(), 0);
    EXPECT_EQ(cell.FadeInTime, 400);
    EXPECT_EQ(cell.FadeOutTime, 2500);
    EXPECT_FALSE(cell.ClearOnEnd) << "only 1 is true";
    EXPECT_EQ(cell.PreloadIndex, 1);
    EXPECT_TRUE(errors().empty());

    kvn_playlistitem_trigger& damaged = trigger_at(grid(), 0, 1);
    // Attributes are read in a fixed order and reading stops at the first one that cannot be
    // converted. The mode comes before PreloadIndex and is taken over; StartDelay and CellText
    // come after it and keep their defaults. PreloadIndex itself stays 2, from cue 1.
    auto corrupt = parse(
        "<PlaylistItemTrigger PreloadTriggerTextOrMedia=\"text\" PreloadIndex=\"x\" StartDelay=\"700\" "
        "CellText=\"never\"/>");
    damaged.load_xml(corrupt.get(), 0);
    EXPECT_TRUE(logged("LS002: Cannot load kvn_playlistitem_trigger element. Possibly corrupted file."));
    EXPECT_EQ(damaged.PreloadTriggerTextOrMedia, "text") << "what was read before stays";
    EXPECT_EQ(damaged.PreloadIndex, 2);
    EXPECT_EQ(damaged.StartDelay, 0);
    EXPECT_EQ(damaged.CellText, "");
    // These bytes are not valid UTF-8, which counts as damage like a bad number. The error count
    // of 2 includes the message of the load before.
    auto bad_text = parse("<PlaylistItemTrigger PreloadTitleTextString=\"\xff\xfe\"/>");
    damaged.load_xml(bad_text.get(), 0);
    EXPECT_EQ(errors().size(), 2u);

    // A failed load must not affect the next cell, so an intact element is read right after the
    // two damaged ones.
    kvn_playlistitem_trigger& next = trigger_at(grid(), 0, 2);
    auto good = parse("<PlaylistItemTrigger StartDelay=\"300\" CellText=\"Go\"/>");
    next.load_xml(good.get(), 0);
    EXPECT_EQ(next.StartDelay, 300);
    EXPECT_EQ(next.CellText, "Go");
    EXPECT_EQ(next.stored_undo_states(), 1u) << "reading stores no undo state";
}

TEST_F(PlaylistTriggerDataTest, UndoRestoresTheFieldsAndSelectsTheCellWithOrWithoutAPreloadPlace) {
    grid().resize(1, 3);
    for (const bool with_place : {true, false}) {
        SCOPED_TRACE(with_place ? "with place" : "without place");
        // Both passes use the same services, so what the first one recorded is removed; otherwise
        // the second could not show that no placement was written.
        services.preloads.clear();
        services.layer_placements.clear();
        kvn_playlistitem_trigger& cell = trigger_at(grid(), 0, 1);
        // An entry without a clip is enough: what matters is whether the place exists, not whether
        // something is loaded there.
        if (with_place) services.preloads[1] = {};
        // Another cell is selected before the undo, so finding this one selected afterwards is the
        // work of the undo.
        grid().select_position(kvn_pack_position(0, 0));
        cell.StartDelay = 800;
        cell.TriggerLayer = 3;
        cell.CellText = "edited";
        // The fields are edited first and then stored, so this is the second state, after the one
        // from creation. Undo steps back to the first and redo returns to this one.
        cell.push_undo_state();
        EXPECT_EQ(cell.stored_undo_states(), 2u);
        cell.undo();
        EXPECT_EQ(cell.StartDelay, 0);
        EXPECT_EQ(cell.TriggerLayer, 0);
        EXPECT_EQ(cell.CellText, "");
        EXPECT_EQ(grid().get_last_selected().target(), &cell);
        if (with_place) {
            // Undo also writes the layer back to the preload's place, 1 for cue 1. Using at makes
            // the test fail with an exception if no entry was written, where operator[] would
            // create a 0.
            EXPECT_EQ(services.layer_placements.at(1), 0);
        } else {
            EXPECT_TRUE(services.layer_placements.empty());
        }
        cell.redo();
        EXPECT_EQ(cell.StartDelay, 800);
        EXPECT_EQ(cell.CellText, "edited");
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistTriggerDataTest, AnEditReachesEverySelectedTriggerAndEveryCellHearsOfIt) {
    grid().resize(1, 4);
    kvn_playlistitem_trigger& first = trigger_at(grid(), 0, 0);
    kvn_playlistitem_trigger& second = trigger_at(grid(), 0, 1);
    auto other = std::make_shared<counting_cell>(grid(), kvn_pack_position(0, 2));
    grid().place_cell(other);
    kvn_playlistitem_trigger& unselected = trigger_at(grid(), 0, 3);
    // This selects cue 0 alone; the two toggles then add the second trigger and the counting cell.
    // Cue 3 stays outside the selection.
    grid().select_position(kvn_pack_position(0, 0));
    grid().toggle_selection(grid().get_item(kvn_pack_position(0, 1)));
    grid().toggle_selection(grid().get_item(kvn_pack_position(0, 2)));

    // The field is named by a pointer to a member and the value must have exactly its type, hence
    // the explicit std::int32_t and wxString.
    apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::StartDelay, std::int32_t{1500});
    apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::ClearOnEnd, false);
    apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::ClipPlayMode, wxString("loop"));
    for (const kvn_playlistitem_trigger* cell : {&first, &second}) {
        EXPECT_EQ(cell->StartDelay, 1500);
        EXPECT_FALSE(cell->ClearOnEnd);
        EXPECT_EQ(cell->ClipPlayMode, "loop");
    }
    EXPECT_EQ(unselected.StartDelay, 0);
    EXPECT_TRUE(unselected.ClearOnEnd);
    // The counting cell has none of the edited fields, yet it hears of each of the three edits
    // once.
    EXPECT_EQ(other->changes, 3);
    EXPECT_TRUE(grid().undo_edit_marked);
    // An edit only marks the grid as changed. Storing a state on each call would turn one drag of
    // a slider into many undo steps.
    EXPECT_EQ(first.stored_undo_states(), 1u) << "the states wait for the end of the gesture";
}

}  // namespace
}  // namespace kvn_playlist_test
