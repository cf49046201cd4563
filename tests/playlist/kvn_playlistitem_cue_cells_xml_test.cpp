// The file elements of the Fade, Clip Stop, Reset Counter and Frame Step
// cells: their attributes in order, reading back what was written, values
// missing or out of the ordinary, and the LS002 text of a damaged element.
#include <string>

#include "kvn_playlist_fixture.h"
#include "playlist/cells/kvn_playlistitem_clear.h"
#include "playlist/cells/kvn_playlistitem_fade.h"
#include "playlist/cells/kvn_playlistitem_frame_step.h"
#include "playlist/cells/kvn_playlistitem_reset_counter.h"

namespace kvn_playlist_test {
namespace {

using PlaylistCellXmlCueCellsTest = playlist_fixture;

// The end of the start tag that the four kinds share, from behind Comment to the closing bracket.
// Being a plain pointer, it needs a std::string on its left when texts are joined.
constexpr const char* common_tail =
    "CellText=\"\" ActionSkipAlways=\"0\" ActionSkipInRehearsal=\"0\" ActionOnlyInRehearsal=\"0\">";

// Makes a cell by its type code and hands it out as its own class. Code and Cell have to agree,
// otherwise the cast throws and the test fails.
template <class Cell>
Cell& made(kvn_playlistcontainer& grid, std::uint32_t column, std::uint32_t cue, std::int32_t code) {
    grid.set_new_item(kvn_pack_position(column, cue), code);
    return dynamic_cast<Cell&>(*grid.get_item(kvn_pack_position(column, cue)));
}

TEST_F(PlaylistCellXmlCueCellsTest, TheFourElementsWriteTheirAttributesInOrder) {
    grid().resize(2, 3);
    // Column and cue differ, so the expected PreviousPosCol 1 and PreviousPosCue 2 would show a
    // swap of the two.
    auto& fade = made<kvn_playlistitem_fade>(grid(), 1, 2, 2);
    fade.FadeTargetTime = 1500;
    fade.FadeTargetValue = 0.25;
    fade.ClearAfterFade = true;
    // The Comment attribute carries the label, so the label is refreshed after the edits and
    // before writing; here it picks up the 1500.
    fade.update_label();
    // The comparison covers the whole element, so a change in attribute order or number format
    // breaks it. Colour parts have at most six decimals without trailing zeros: 39/255 appears as
    // 0.152941 and a full 1 as just 1.
    EXPECT_EQ(xml_of(fade), std::string("<PlaylistItemFade FadeTargetTime=\"1500\" FadeTargetValue=\"0.25\" "
                                        "ClearAfterFade=\"1\" PreviousPosCol=\"1\" PreviousPosCue=\"2\" Type=\"2\" "
                                        "Comment=\"Fade | 1500\" ") +
                                common_tail +
                                "<CellColor><color r=\"0.152941\" g=\"0.682353\" b=\"0.376471\" a=\"1\" /></CellColor>"
                                "</PlaylistItemFade>");

    auto& stop = made<kvn_playlistitem_clear>(grid(), 0, 1, 4);
    stop.update_label();
    EXPECT_EQ(xml_of(stop), std::string("<PlaylistItemClear PreviousPosCol=\"0\" PreviousPosCue=\"1\" Type=\"4\" "
                                        "Comment=\"Clear Clips\" ") +
                                common_tail +
                                "<CellColor><color r=\"0.086275\" g=\"0.627451\" b=\"0.521569\" a=\"1\" /></CellColor>"
                                "</PlaylistItemClear>");

    auto& reset = made<kvn_playlistitem_reset_counter>(grid(), 0, 2, 16);
    reset.update_label();
    EXPECT_EQ(xml_of(reset), std::string("<PlaylistItemResetCounter PreviousPosCol=\"0\" PreviousPosCue=\"2\" "
                                         "Type=\"16\" Comment=\"Reset Counter\" ") +
                                 common_tail +
                                 "<CellColor><color r=\"0.454902\" g=\"0.105882\" b=\"0\" a=\"1\" /></CellColor>"
                                 "</PlaylistItemResetCounter>");

    auto& step = made<kvn_playlistitem_frame_step>(grid(), 1, 0, 13);
    // A negative count has to keep its sign in the file.
    step.Frames = -3;
    step.Duration = 250;
    step.update_label();
    // Transition was not touched, so the element shows the name a new cell starts with.
    EXPECT_EQ(xml_of(step), std::string("<PlaylistItemFrameStep Frames=\"-3\" Duration=\"250\" "
                                        "Transition=\"transition_fade\" PreviousPosCol=\"1\" PreviousPosCue=\"0\" "
                                        "Type=\"13\" Comment=\"Frame Step\" ") +
                                common_tail +
                                "<CellColor><color r=\"0.101961\" g=\"0.737255\" b=\"0.611765\" a=\"1\" /></CellColor>"
                                "</PlaylistItemFrameStep>");
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistCellXmlCueCellsTest, FadeAndFrameStepReadBackAndKeepWhatIsMissingOrUnreadable) {
    grid().resize(1, 2);
    auto& fade = made<kvn_playlistitem_fade>(grid(), 0, 0, 2);
    fade.load_xml(parse("<PlaylistItemFade FadeTargetTime=\"2500\" FadeTargetValue=\"0.75\" ClearAfterFade=\"1\" "
                        "CellText=\"out\"/>")
                      .get(),
                  0);
    EXPECT_EQ(fade.FadeTargetTime, 2500);
    EXPECT_DOUBLE_EQ(fade.FadeTargetValue, 0.75);
    EXPECT_TRUE(fade.ClearAfterFade);
    EXPECT_EQ(fade.CellText, "out");

    // A second, untouched cell is needed here: the first already holds loaded values, which would
    // hide whether the defaults survive.
    auto& fresh = made<kvn_playlistitem_fade>(grid(), 0, 1, 2);
    fresh.load_xml(parse("<PlaylistItemFade FadeTargetTime=\"soon\" ClearAfterFade=\"2\"/>").get(), 0);
    EXPECT_EQ(fresh.FadeTargetTime, 1000) << "an unreadable time keeps the field";
    EXPECT_DOUBLE_EQ(fresh.FadeTargetValue, 0.0) << "a missing target keeps 0";
    EXPECT_FALSE(fresh.ClearAfterFade) << "only 1 is true";

    // This cell takes the place of the fade at the same position; the fade reference is not used
    // from here on.
    auto& step = made<kvn_playlistitem_frame_step>(grid(), 0, 0, 13);
    step.load_xml(parse("<PlaylistItemFrameStep Frames=\"-7\" Transition=\"transition_gone\"/>").get(), 0);
    EXPECT_EQ(step.Frames, -7);
    // The element has no Duration, so the 1000 of a new cell stays.
    EXPECT_EQ(step.Duration, 1000);
    EXPECT_EQ(step.Transition, "transition_gone") << "a name of no installed effect loads unchanged";
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistCellXmlCueCellsTest, ADamagedElementIsReportedWithTheKindsLs002Text) {
    grid().resize(1, 4);
    struct ls002_row {
        std::int32_t code;
        const char* text;
    };
    // The texts are spelled out row by row because they do not follow one pattern: the frame
    // step's lacks the word "element".
    const ls002_row rows[] = {
        {2, "LS002: Cannot load kvn_playlistitem_fade element. Possibly corrupted file."},
        {4, "LS002: Cannot load kvn_playlistitem_clear element. Possibly corrupted file."},
        {16, "LS002: Cannot load kvn_playlistitem_reset_counter element. Possibly corrupted file."},
        {13, "LS002: Cannot load kvn_playlistitem_frame_step. Possibly corrupted file."},
    };
    for (const ls002_row& row : rows) {
        SCOPED_TRACE(row.code);
        // Emptied for each kind, so that a match can come from this row's load alone.
        log.clear();
        grid().set_new_item(kvn_pack_position(0, 0), row.code);
        // A null element stands for one that could not be found; the load must report it and
        // return.
        grid().get_item(kvn_pack_position(0, 0))->load_xml(nullptr, 0);
        EXPECT_TRUE(logged(row.text));
    }
    // Text that is no UTF-8 damages the element; what was read before stays.
    log.clear();
    auto& step = made<kvn_playlistitem_frame_step>(grid(), 0, 1, 13);
    // The bytes FF and FE never occur in UTF-8. Frames is read ahead of Transition, so the 4 has
    // already arrived when the load gives up, while the transition keeps its initial name.
    step.load_xml(parse("<PlaylistItemFrameStep Frames=\"4\" Transition=\"\xff\xfe\"/>").get(), 0);
    EXPECT_TRUE(logged("LS002: Cannot load kvn_playlistitem_frame_step. Possibly corrupted file."));
    EXPECT_EQ(step.Frames, 4);
    EXPECT_EQ(step.Transition, "transition_fade");
}

}  // namespace
}  // namespace kvn_playlist_test
