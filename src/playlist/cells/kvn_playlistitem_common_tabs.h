// The settings tabs every cell kind shares: "Label/Color" (the label text)
// and "Action" (the skip flags and the buttons that run the selected
// cells' enter and exit actions). Edits apply to every selected cell.
//
// GUI thread only, inside the cell's tab bar.
#pragma once

class kvn_playlistitem;

void draw_playlistitem_common_tabs(kvn_playlistitem& cell);

// The label and colour editor of the "Label/Color" tab and of the cell
// menu's "Color/Label": a committed label becomes the text of every
// selected cell, otherwise a changed colour becomes their colour; each
// selected cell then stores its undo state.
void draw_playlistitem_label_and_color(kvn_playlistitem& cell);
