// A patch dropped on a playlist cell in the application: the set's services
// hand it to the cell's grid, which fills free places of the editor's
// preload bank and makes one Clip Trigger cell per clip, rightwards; an
// element that is no patch changes nothing.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>

#include "app/composition/kvn_app_set_services.h"
#include "app/composition/kvn_composition.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_editor_fixture.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"

namespace {

// Drives a patch drop through the application's own set services and reads the outcome back from
// the playlist grid. The fixture builds an editor on the composition's shell, and with it come the
// playlist and preload bank that the test asks the composition for. The test drops two patches on
// the same cell in turn: the first must leave it empty, the second must turn it and its right
// neighbour into triggers.
class playlist_drop_wiring_test : public kvn_editor_test::editor_test {
protected:
    void SetUp() override {
        editor_test::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the editor would be built on a half-prepared fixture.
        if (HasFatalFailure()) return;
        editor = std::make_unique<kvn_editor>(default_clip_services, composition.editor_shell(), layout_memory);
    }
    void TearDown() override {
        editor.reset();
        editor_test::TearDown();
    }
    static std::unique_ptr<TiXmlElement> parse(const char* text) {
        TiXmlDocument document;
        document.Parse(text);
        // Copies the root because the document owns its elements and frees them on return. The
        // text must have a root element, as RootElement() is null otherwise.
        return std::make_unique<TiXmlElement>(*document.RootElement());
    }

    kvn_composition composition;
    std::unique_ptr<kvn_editor> editor;
};

TEST_F(playlist_drop_wiring_test, APatchOnACellBecomesTriggersOnFreePreloadPlaces) {
    kvn_playlist* playlist = composition.playlist_wiring().playlist();
    ASSERT_NE(playlist, nullptr) << "the editor makes the playlist";
    ASSERT_NE(composition.preload_wiring().bank(), nullptr) << "the editor makes the preload bank";
    kvn_playlistcontainer& grid = playlist->active_grid();
    kvn_app_set_services set_services(composition.config(), composition.modal_dialogs(), composition.tracks(),
                                      composition.master_output_wiring(), composition.built_objects());
    const kvn_wptr<kvn_widget> cell(grid.get_item(kvn_pack_position(0, 1)).target());

    set_services.drop_patch_on_playlist_cell(
        cell, *parse("<KovantaPatch_V1_0><Track><Clip/><Layer/></Track></KovantaPatch_V1_0>"), 500);
    EXPECT_EQ(grid.get_item(kvn_pack_position(0, 1))->Type, 0) << "no patch: nothing";

    // Two Clip and Layer pairs give two triggers: the first takes the drop cell (0, 1), the second
    // the next column at the same cue, (1, 1).
    set_services.drop_patch_on_playlist_cell(
        cell, *parse("<KovantaPatch_V2_0><Track><Clip/><Layer/><Clip/><Layer/></Track></KovantaPatch_V2_0>"), 500);
    auto* first = dynamic_cast<kvn_playlistitem_trigger*>(grid.get_item(kvn_pack_position(0, 1)).target());
    auto* second = dynamic_cast<kvn_playlistitem_trigger*>(grid.get_item(kvn_pack_position(1, 1)).target());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_GE(first->PreloadIndex, 1);
    EXPECT_GE(second->PreloadIndex, 1);
    EXPECT_EQ(first->FadeInTime, 500);
}

}  // namespace
