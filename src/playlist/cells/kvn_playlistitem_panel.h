// kvn_playlistitem_panel: the frame of a cell's settings panel. Made at the
// start of a settings editor, it opens the bordered child window
// "playlistitem_panel" (dark grey, filling what is left of the settings
// area) and latches the grid's undo commit when an edit was marked and no
// item is active any more (the edit gesture ended); it closes the window
// when it goes, also when the panel body throws. The layout widths of the
// cell kinds follow from the child window's size.
//
// GUI thread only, inside the ImGui pass.
#pragma once
#include <utility>

class kvn_playlistcontainer;

class kvn_playlistitem_panel {
public:
    explicit kvn_playlistitem_panel(kvn_playlistcontainer& grid);
    ~kvn_playlistitem_panel();
    kvn_playlistitem_panel(const kvn_playlistitem_panel&) = delete;
    kvn_playlistitem_panel& operator=(const kvn_playlistitem_panel&) = delete;

    // True when a commit is latched and at most one cell is selected (the
    // caller stores that cell's state); with more selected cells this
    // stores each one's state itself and answers false.
    bool commit_undo();
    bool is_commit_pending() const;

    // The child window's size (width, height) when it opened.
    std::pair<float, float> get_size() const { return size_; }
    // (w - 15) / 2.5, (w - 10) / 1.3, (w - 15) / 4 and (w - 40) / 4 of the
    // child window's width w.
    float wide_width() const;
    float label_width() const;
    float quarter_width() const;
    float narrow_width() const;
    // The current ImGui window's content width less 15.
    static float content_width();

private:
    kvn_playlistcontainer& grid_;
    std::pair<float, float> size_{0.0f, 0.0f};
};

// Marks that a cell setting was edited; the panel commits the undo states
// when the edit gesture ends.
void request_playlistitem_undo_commit(kvn_playlistcontainer& grid);
