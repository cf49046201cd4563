// The preload bank's view of the playlist in the application: while the
// editor's playlist exists, the preload services list the Clip Trigger
// cells of its active grid (column by column, each from its first cue),
// read and renumber their places and record the playlist's undo step;
// once it is gone they list none.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "app/composition/kvn_app_preload_services.h"
#include "app/composition/kvn_composition.h"
#include "app/kvn_composition_registry.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_editor_fixture.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"

namespace {

class preload_trigger_cells_wiring_test : public kvn_editor_test::editor_test {
protected:
    void SetUp() override {
        editor_test::SetUp();
        if (HasFatalFailure()) return;
        registry.reset();  // the composition's takes its place
        program_registry.make();
        editor = std::make_unique<kvn_editor>(default_clip_services, composition.editor_shell(), layout_memory);
    }
    void TearDown() override {
        editor.reset();
        program_registry.reset();
        editor_test::TearDown();
    }

    kvn_playlistitem_trigger& trigger_at(kvn_playlistcontainer& grid, std::uint32_t column, std::uint32_t cue) {
        const kvn_wptr<kvn_playlistitem> made =
            grid.set_new_item(kvn_pack_position(column, cue), kvn_playlistitem_trigger::type_code);
        auto* trigger = dynamic_cast<kvn_playlistitem_trigger*>(made.target());
        if (!trigger) throw std::runtime_error("no Clip Trigger cell was made");
        return *trigger;
    }

    kvn_composition composition;
    kvn_test::composition_registry program_registry{composition};
    std::unique_ptr<kvn_editor> editor;
};

TEST_F(preload_trigger_cells_wiring_test, TheActiveGridsTriggersAreListedRenumberedAndGoWithThePlaylist) {
    kvn_playlist* playlist = composition.playlist_wiring().playlist();
    ASSERT_NE(playlist, nullptr) << "the editor makes the playlist";
    kvn_playlistcontainer& grid = playlist->active_grid();
    grid.resize(3, 4);
    kvn_playlistitem_trigger& later = trigger_at(grid, 2, 0);
    kvn_playlistitem_trigger& first = trigger_at(grid, 0, 3);
    first.PreloadIndex = 4;
    later.PreloadIndex = 9;

    kvn_app_preload_services& services = composition.preload_wiring().services();
    ASSERT_EQ(services.clip_trigger_cell_count(), 2);
    EXPECT_EQ(services.preload_number(0), 4) << "column 0 comes before column 2";
    EXPECT_EQ(services.preload_number(1), 9);
    EXPECT_EQ(services.preload_number(2), 0) << "past the cells: no place";
    services.set_preload_number(1, 3);
    EXPECT_EQ(later.PreloadIndex, 3);
    services.set_preload_number(-1, 7);
    EXPECT_EQ(first.PreloadIndex, 4) << "a cell number outside the list changes nothing";

    editor.reset();
    EXPECT_EQ(services.clip_trigger_cell_count(), 0) << "the playlist went with the editor";
}

}  // namespace
