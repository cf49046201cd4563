// kvn_playlistcuecomment: the comment cell of one cue of a cue grid. Its
// text names the cue (a new cue gets its 1-based number), holds the
// timecode of a timecode cue ("00:01:10:00") and is what "go to cue" and
// the cue summaries read. It is drawn as a band left of the cue's cells;
// the band of the cue played last is green. A click on it makes its cue
// the next one to play; its context menu renumbers the grid's numeric
// comments ("Re-Index Cues") and edits its text and band colour.
//
// The grid makes and deletes its comment cells, one per cue.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include <wx/string.h>

#include "foundation/math/kvn_color.h"
#include "widgets/kvn_textbutton.h"

class kvn_playlistcontainer;

class kvn_playlistcuecomment : public kvn_textbutton {
public:
    static constexpr kvn_color default_row_color{0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr kvn_color played_last_color{0.1f, 0.6f, 0.1f, 1.0f};

    // The grid outlives the comment.
    explicit kvn_playlistcuecomment(kvn_playlistcontainer& owner);
    ~kvn_playlistcuecomment() override;

    // The grid places the band itself.
    void set_layout_rect(const kvn_rect& /*rect*/) override {}

    // Draws the band and its button, as wide as the current item width and
    // as high as a frame, with the context menu; while hovered, the comment
    // shows in the status field. True when it was clicked.
    bool draw_cell(std::int32_t cue);
    // The editor row's commit: a changed text is taken (an empty one as a
    // single blank); either way the playlist stores an undo state.
    void commit_edit(const wxString& edited);
    // "Re-Index Cues": the grid renumbers its numeric comments without
    // recording, then the playlist stores one undo state.
    void reindex_grid();
    // The band's colour for the cue (green for the cue played last).
    kvn_color band_color(std::int32_t cue) const;

    // The comment text without a copy.
    const wxString& text_ref() const { return text; }

    kvn_color row_color = default_row_color;

private:
    void draw_menu();

    kvn_playlistcontainer* owner;
};
