#pragma once

#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlistitem.h"

// A settings panel's edit of one field: the cell itself and every selected
// cell of the same kind take the value, each hears that its data changed,
// and the grid records one undo step.
template <class Data, class T>
void apply_to_selected_cells(kvn_playlistcontainer& grid, Data& own, T Data::*field, const T& value) {
    own.*field = value;
    const auto selected = grid.selected_cells();
    for (kvn_playlistitem* cell : selected) {
        if (auto* data = dynamic_cast<Data*>(cell)) data->*field = value;
    }
    for (kvn_playlistitem* cell : selected) cell->on_data_changed();
    request_playlistitem_undo_commit(grid);
}
