// kvn_playlistitem_javascript: the JavaScript cell (type code 22, element
// "PlaylistItemJavaScript"). It holds four scripts, each compiled into a
// script context of its own in the program's script engine: one runs when
// its cue is played, one on every frame while its cue is the current one
// (and its grid the active one), one each time a later cue is played, and
// one when the grid goes to its start (not while the program shuts down).
// A script that fails to compile writes "javascript compile error: ..." to
// the script console and runs nothing; an error a running script throws is
// dropped, except the time-out, which the console names with the cue.
//
// The settings editor shows each source in a multi-line editor of 2047
// bytes of UTF-8 at most (a longer source is shown cut, and an edit stores
// the cut text); Enter applies an edit to every selected JavaScript cell.
// The kind keeps no undo states.
//
// GUI thread only.
#pragma once
#include <array>
#include <cstdint>

#include <wx/string.h>

#include "playlist/kvn_playlistitem.h"

class kvn_cell_script_engine;

struct t_playlistitem_javascript_data {
    wxString JavaScriptSource;              // on action (the cue played)
    wxString JavaScriptSourceDuringAction;  // every frame while the cue is current
    wxString JavaScriptSourcePostaction;    // when a later cue is played
    wxString JavaScriptSourceOnStart;       // on go to start
};

class kvn_playlistitem_javascript : public kvn_playlistitem, public t_playlistitem_javascript_data {
public:
    static constexpr std::int32_t type_code = 22;
    // The editor's buffer holds this many bytes and a terminating NUL.
    static constexpr std::size_t source_limit = 2047;

    kvn_playlistitem_javascript(kvn_playlistcontainer& grid, std::uint64_t position);
    ~kvn_playlistitem_javascript() override;

    void update() override;
    void draw_settings() override;
    void action() override;
    void post_action() override;
    void prepare_play() override;
    void on_data_changed() override;
    wxString get_description() override;
    wxString get_title() override;
    void apply_kind_color() override;
    void update_label() override;
    bool needs_frame_update() override;

    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;

    // An edit of one source: this cell and every selected JavaScript cell
    // take text, and every selected cell hears of the change.
    void apply_source(wxString t_playlistitem_javascript_data::*field, const wxString& text);
    // The longest whole-character prefix of text's UTF-8 of at most
    // source_limit bytes.
    static std::string editor_text(const wxString& text);

private:
    enum moment { on_action, during_action, post_action_moment, on_start };

    kvn_cell_script_engine* engine() const;
    void compile_all();
    void run(moment which);
    const wxString& source(moment which) const;

    // The contexts by moment; 0 without an engine.
    std::array<std::int32_t, 4> contexts_{};
};
