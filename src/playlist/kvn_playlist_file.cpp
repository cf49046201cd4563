/*
 * Moves the playlist between its grids and an XML file. Saving builds a TinyXML document from the
 * grids, prints it to memory and commits it through an atomic writer. Loading and checking share
 * read_document, which tests bytes, syntax, root and size before a grid is touched; load_xml then
 * fills the grids. A refused file still counts as loaded: what is left in the document gives
 * load_xml nothing to read, so it only goes to the start. A negative column stands for a full load
 * in these calls, and any other column for an insertion at that point.
 */
#include "playlist/kvn_playlist_file.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include <wx/filedlg.h>
#include <wx/spinctrl.h>

#include "dialogs/kvn_dialog_insertplaylist.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/files/kvn_file_head.h"
#include "foundation/files/kvn_native_path.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/text/kvn_number_text.h"
#include "foundation/xml/kvn_xml_precheck.h"
#include "platform/kvn_atomic_file_writer.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/undo/undo_group_scope.h"
#include "widgets/undo/undo_suspend_scope.h"

namespace {
constexpr const char* playlist_file_wildcard = "*.kvnplaylist";

void report_playlist_not_read(const wxString& path, const wxString& reason) {
    KVN_ERROR("PL011: Playlist file not read: " + path + " (" + reason + ")");
}
}  // namespace

// The base is built before playlist_ is bound, so its arguments must come from the parameters and
// not from the members.
kvn_playlist_file::kvn_playlist_file(kvn_playlist& playlist, kvn_modal_dialogs& dialogs)
    : kvn_filesaveable(playlist.config(), dialogs, "playlist", playlist_file_wildcard, translate("Select a Playlist")),
      playlist_(playlist),
      dialogs_(dialogs) {}

bool kvn_playlist_file::save_file(wxFileName file) {
    bool written = false;
    try {
        TiXmlDocument document;
        save_xml(document);
        TiXmlPrinter printer;
        document.Accept(&printer);
        // The writer is opened only after the whole text exists in memory, so an exception from a
        // grid's store_xml comes before the target is involved.
        kvn_atomic_file_writer writer{kvn_native_path(file)};
        const std::string& text = printer.Str();
        // The chain stops at the first failure: commit runs only when the stream is open and every
        // byte was taken, so a short write is never committed.
        written = writer.stream() && std::fwrite(text.data(), 1, text.size(), writer.stream()) == text.size() &&
                  writer.commit();
    } catch (const std::exception& error) {
        KVN_ERROR("Could not save playlist: " + wxString::FromUTF8(error.what()));
        return false;
    }
    if (!written) KVN_ERROR("Could not save playlist: " + saving_target().GetFullPath());
    return written;
}

void kvn_playlist_file::save_xml(TiXmlDocument& document) {
    // The unique_ptr frees the half-built root if a grid throws while storing; from LinkEndChild
    // on, the document owns it.
    auto root = std::make_unique<TiXmlElement>(root_name);
    root->SetAttribute(version_name, file_version);
    for (std::size_t i = 0; i < playlist_.grid_count(); ++i) playlist_.grid(i).store_xml(root.get());
    document.LinkEndChild(root.release());
}

bool kvn_playlist_file::load_file(wxFileName file) {
    if (!load_file(file.GetFullPath(), -1, -1)) return false;
    // Undo recording is suspended only within the inner load, so the new state is pushed after
    // that call has returned.
    playlist_.push_undo_state(false);
    return true;
}

bool kvn_playlist_file::load_file(const wxString& path, std::int32_t column, std::int32_t cue) {
    undo_suspend_scope quiet;
    TiXmlDocument document;
    // A file that is not read leaves an empty document: only the start.
    read_document(path, document, column, cue);
    try {
        load_xml(document, column, cue);
        return true;
    } catch (const std::exception& error) {
        KVN_ERROR(wxString::FromUTF8(error.what()));
        return false;
    }
}

bool kvn_playlist_file::check_file(const wxFileName& file) {
    TiXmlDocument document;
    // The size test runs against the grids as they are now, so the answer holds only while the
    // playlist keeps its size.
    return read_document(file.GetFullPath(), document, -1, -1);
}

void kvn_playlist_file::show_load_finished() { playlist_.keep_only_shown_state(); }

bool kvn_playlist_file::read_document(const wxString& path, TiXmlDocument& document, std::int32_t column,
                                      std::int32_t cue) const {
    std::string bytes;
    if (!read_file_head(kvn_native_path(path).string(), max_file_bytes, bytes)) {
        report_playlist_not_read(path, "the file cannot be read");
        return false;
    }
    // The raw bytes are tested before the parser sees them; an empty refusal means they may be
    // parsed.
    if (const std::string refusal = kvn_xml_precheck::refusal(bytes, max_file_bytes); !refusal.empty()) {
        report_playlist_not_read(path, wxString::FromUTF8(refusal));
        return false;
    }
    // Files of older systems may hold Windows-1252 bytes, which the UTF-8
    // reading would take for the start of longer sequences.
    document.Parse(bytes.c_str(), nullptr,
                   kvn_number_text::is_valid_utf8(bytes) ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_LEGACY);
    if (document.Error()) {
        report_playlist_not_read(path, wxString::FromUTF8(document.ErrorDesc()));
        // A syntax error can leave a partly built tree. Without the clear, load_xml could find its
        // root and read half a playlist into the grids.
        document.Clear();
        return false;
    }
    const TiXmlElement* root = document.FirstChildElement(root_name);
    if (!root) {
        report_playlist_not_read(path, wxString("it has no ") + root_name + " element");
        return false;
    }
    if (const std::string refusal = size_refusal(*root, column, cue); !refusal.empty()) {
        KVN_ERROR("PL013: Playlist file too large, not read: " + path + " (" + wxString::FromUTF8(refusal) + ")");
        // This document parsed completely, so it must be emptied: load_file goes on to load_xml
        // whatever the answer here.
        document.Clear();
        return false;
    }
    return true;
}

// Adds up the cells the playlist would hold after the load. With two grids of 10 x 20 and a file
// holding one of 30 x 10, grid 0 counts as 30 x 20 = 600 and the untouched grid 1 as 200, 800 in
// all.
std::string kvn_playlist_file::size_refusal(const TiXmlElement& root, std::int32_t column, std::int32_t cue) const {
    // The grids only grow: a grid the file reads into keeps its size or
    // takes the file's, whichever is larger; the others keep theirs.
    std::uint64_t cells = 0;
    std::size_t index = 0;
    // Only the first grid is looked up by name; after it, each sibling element counts as a grid.
    // load_xml steps in the same way, and the two must stay alike so that each element is measured
    // against the grid it is read into.
    for (const TiXmlElement* grid = root.FirstChildElement(grid_element_name); grid;
         grid = grid->NextSiblingElement(), ++index) {
        if (index + 1 > max_grids) return "more than " + std::to_string(max_grids) + " grids";
        auto [columns, cues] = kvn_playlistcontainer::element_extent(*grid, column, cue);
        const std::string which = "grid " + std::to_string(index + 1);
        if (columns > max_grid_columns) {
            return which + " asks for " + std::to_string(columns) + " columns, more than " +
                   std::to_string(max_grid_columns);
        }
        if (cues > max_grid_cues) {
            return which + " asks for " + std::to_string(cues) + " cues, more than " + std::to_string(max_grid_cues);
        }
        // Elements past the present grids have nothing to be compared with; load_xml adds a grid
        // for each of them.
        if (index < playlist_.grid_count()) {
            columns = std::max<std::uint64_t>(columns, playlist_.grid(index).column_count());
            cues = std::max<std::uint64_t>(cues, playlist_.grid(index).cue_count());
        }
        cells += columns * cues;
    }
    std::uint64_t cells_now = 0;
    for (std::size_t kept = 0; kept < playlist_.grid_count(); ++kept) {
        const std::uint64_t grid_cells =
            std::uint64_t{playlist_.grid(kept).column_count()} * playlist_.grid(kept).cue_count();
        cells_now += grid_cells;
        // After the first loop, index is the number of grids in the file, so this adds just the
        // grids the file does not reach.
        if (kept >= index) cells += grid_cells;
    }
    // A playlist made larger by hand still takes files that do not add to it.
    if (cells > max_cells && cells > cells_now) {
        return "the playlist would hold " + std::to_string(cells) + " cells, more than " + std::to_string(max_cells);
    }
    return {};
}

// The caller suspends undo recording and catches what is thrown here; this method does neither
// itself.
void kvn_playlist_file::load_xml(const TiXmlDocument& document, std::int32_t column, std::int32_t cue) {
    playlist_.go_to_start();
    const TiXmlElement* root = document.FirstChildElement(root_name);
    if (!root) return;
    {
        undo_group_scope group(0);
        int version = 0;
        root->QueryIntAttribute(version_name, &version);  // read, not used
        if (const TiXmlElement* first = root->FirstChildElement(grid_element_name)) {
            // Clearing waits until a grid element has been found, so a root without one leaves the
            // grids' content alone. An insertion does not clear.
            if (column < 0) playlist_.clear_all();
            std::size_t index = 0;
            for (const TiXmlElement* grid = first; grid; grid = grid->NextSiblingElement(), ++index) {
                // Grids are added one at a time just before use, so grid(index) exists when it is
                // read.
                if (playlist_.grid_count() < index + 1) playlist_.add_grid();
                playlist_.grid(index).load_xml(grid, column, cue);
            }
        } else if (column < 0 && root->FirstChildElement(old_grid_element_name)) {
            KVN_ERROR("PL001: Import of very old playlist files ( <1772, KVN 3.0 ) not supported in build >4000");
        }
    }
    // Runs after the undo group has closed, so this second move to the start is not part of the
    // group.
    playlist_.go_to_start();
}

bool kvn_playlist_file::insert_playlist_file(wxWindow* parent) {
    kvn_file_dialog_request request;
    request.message = translate("Select a Playlist") + " ";
    request.default_dir = current_file().GetPath(wxPATH_GET_VOLUME);
    request.wildcard = playlist_file_wildcard;
    request.style = wxFD_OPEN;
    const kvn_file_dialog_answer chosen = dialogs_.show_file_dialog(parent, request);
    // Without a grid there is no place to insert, and grid(0) below needs one.
    if (!chosen.confirmed || playlist_.grid_count() == 0) return false;

    // One insertion point serves all grids, so the smallest column and cue counts among them set
    // its limits, each taken separately.
    std::uint32_t columns = playlist_.grid(0).column_count();
    std::uint32_t cues = playlist_.grid(0).cue_count();
    for (std::size_t i = 1; i < playlist_.grid_count(); ++i) {
        columns = std::min(columns, playlist_.grid(i).column_count());
        cues = std::min(cues, playlist_.grid(i).cue_count());
    }
    kvn_dialog_insertplaylist dialog(parent, wxID_ANY, translate("Insert Playlist"));
    // The extra step allows appending: with 8 cues in the shortest grid, row 9 can be chosen,
    // which becomes cue 8 counted from 0.
    dialog.row_spin()->SetRange(1, static_cast<int>(cues) + 1);
    dialog.column_spin()->SetRange(1, static_cast<int>(columns) + 1);
    dialog.row_spin()->SetValue(1);
    dialog.column_spin()->SetValue(1);
    if (dialogs_.show_modal_dialog(dialog) != wxID_OK) return false;
    // The spin controls start at 1, so the column passed on is at least 0 and is not mistaken for
    // a full load.
    return load_file(wxFileName(chosen.path).GetFullPath(), dialog.column_spin()->GetValue() - 1,
                     dialog.row_spin()->GetValue() - 1);
}
