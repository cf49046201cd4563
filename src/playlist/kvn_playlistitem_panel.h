// kvn_playlistitem_panel: the frame of a cell's settings panel. Made at the
// start of a settings editor, it opens the bordered child window
// "playlistitem_panel" and latches the grid's undo commit when an edit was
// marked and no item is active any more (the edit gesture ended); it
// closes the window when it goes.
//
// GUI thread only, inside the ImGui pass.
#pragma once

class kvn_playlistcontainer;

class kvn_playlistitem_panel {
public:
    explicit kvn_playlistitem_panel(kvn_playlistcontainer& grid);
    ~kvn_playlistitem_panel();
    kvn_playlistitem_panel(const kvn_playlistitem_panel&) = delete;
    kvn_playlistitem_panel& operator=(const kvn_playlistitem_panel&) = delete;

    // True when a commit is latched and exactly one cell is selected (the
    // caller stores that cell's state); with more selected cells this
    // stores each one's state itself and answers false.
    bool commit_undo();

private:
    kvn_playlistcontainer& grid_;
};

// Marks that a cell setting was edited; the panel commits the undo states
// when the edit gesture ends.
void request_playlistitem_undo_commit(kvn_playlistcontainer& grid);
