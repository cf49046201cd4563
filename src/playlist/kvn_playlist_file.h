// kvn_playlist_file: the playlist's own file "*.kvnplaylist", a part of the
// show (it fills the show's playlist slot), with its writer, its reader and
// "Insert Playlist".
//
// The file is XML without a declaration: the root "kovanta_playlist_file"
// with "KovantaPlaylistVersion2" 5014 holds one element per grid, in grid
// order, each written by its grid. A full load clears every grid and reads
// the file's n-th grid element into grid n, adding grids the file needs;
// grids the file does not mention stay empty. An insertion writes the
// file's grids into the existing ones from a column and cue on. Either way
// the playlist ends at its start: grid 0 active, every grid at its first
// cue and prepared. The grids read form one undo group, recorded while
// reading is suspended.
//
// A file that cannot be read, is no XML or has no root reports "PL011:
// Playlist file not read: " with its name and the reason and changes no
// grid; a file of the very old form reports PL001 and keeps the grids.
// Neither counts as a failure of the load. A file that would make the
// playlist larger than it may be (too many grids, columns or cues, or cells
// in all) reports "PL013: Playlist file too large, not read: " with its
// name and what it asks for, and is treated as one that is not read. A
// failed save reports "Could not save playlist" and leaves the old file
// whole.
//
// GUI thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/filename.h>
#include <wx/string.h>

#include "foundation/files/kvn_filesaveable.h"

class TiXmlDocument;
class TiXmlElement;
class kvn_playlist;
class kvn_modal_dialogs;
class wxWindow;

class kvn_playlist_file : public kvn_filesaveable {
public:
    static constexpr std::int32_t file_version = 5014;
    static constexpr const char* root_name = "kovanta_playlist_file";
    static constexpr const char* version_name = "KovantaPlaylistVersion2";
    static constexpr const char* grid_element_name = "KovantaPlaylistContainerVersion2";
    static constexpr const char* old_grid_element_name = "playlistcontainer";
    // Larger files are refused unread.
    static constexpr std::size_t max_file_bytes = std::size_t{256} << 20;
    // The most a file may make of the playlist: grids, columns and cues of
    // one grid, and cells of all grids together.
    static constexpr std::size_t max_grids = 100;
    static constexpr std::uint64_t max_grid_columns = 1000;
    static constexpr std::uint64_t max_grid_cues = 10000;
    static constexpr std::uint64_t max_cells = 200000;

    // The playlist and the dialogs outlive the file.
    kvn_playlist_file(kvn_playlist& playlist, kvn_modal_dialogs& dialogs);

    // Writes every grid to file in one step; false (reported) on failure.
    bool save_file(wxFileName file) override;
    // A full load, then the playlist records its undo state.
    bool load_file(wxFileName file) override;
    // True when file would load (reported as a load reports it otherwise);
    // changes nothing.
    bool check_file(const wxFileName& file) override;
    // The playlist keeps only its present undo state: the cells of the
    // grids before the load go.
    void show_load_finished() override;
    // Reads a file: a negative column is a full load, otherwise the file
    // goes into the grids from that column and cue on (0-based). False
    // only when reading the grids failed.
    bool load_file(const wxString& path, std::int32_t column, std::int32_t cue);
    // Appends the root with every grid's element to document.
    void save_xml(TiXmlDocument& document);
    // Goes to the start, then reads the root of document (nothing without
    // one). Throws what a grid's reading throws.
    void load_xml(const TiXmlDocument& document, std::int32_t column, std::int32_t cue);
    // "Insert Playlist": asks for a file, then for the insertion point
    // (column and row from 1, at most one past the smallest grid); false
    // when either is cancelled.
    bool insert_playlist_file(wxWindow* parent);

private:
    // Loads path into document for a load from column and cue (a negative
    // column: a full load); reports PL011 and answers false when the file
    // is unreadable, no XML or has no root, and PL013 when its grids would
    // make the playlist too large. The document is empty then.
    bool read_document(const wxString& path, TiXmlDocument& document, std::int32_t column, std::int32_t cue) const;
    // Why the grids under root, read from column and cue, would make the
    // playlist larger than it may be; empty when they fit.
    std::string size_refusal(const TiXmlElement& root, std::int32_t column, std::int32_t cue) const;

    kvn_playlist& playlist_;
    kvn_modal_dialogs& dialogs_;
};
