// kvn_show_list_file: the old show list ("*.kvnshowfile"), read only. An
// XML file whose root element "kvn_showfile" holds, in its first element
// "showfilemembers", one attribute per part of a show: "setfile",
// "preloadfile", "keystonefile", "playlistfile", "midifile", "dmxfile" and
// "keyboardfile", each the path of that part's own file. A missing or empty
// attribute leaves that part as it is. The text goes through the XML
// precheck first, so a huge or deeply nested file never reaches the parser.
//
// Any thread: no state.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "showfile/kvn_show_parts.h"

// One part a show list names, with the path of its file.
struct kvn_show_list_member {
    kvn_show_part part;
    wxString path;

    bool operator==(const kvn_show_list_member&) const = default;
};

class kvn_show_list_file {
public:
    // The most bytes a show list may hold; real ones are a few hundred.
    static constexpr std::size_t max_file_bytes = std::size_t{1} << 20;

    // The parts the list at name names, in load order (set, preload bank,
    // keystone, playlist, MIDI, DMX and keyboard mappings), empty attributes
    // left out. Nothing when the file cannot be read, is refused by the
    // precheck, does not parse or lacks the two elements; why then says
    // what was wrong.
    static std::optional<std::vector<kvn_show_list_member>> read(const wxString& name, std::string& why);

    // The same for the text of such a file.
    static std::optional<std::vector<kvn_show_list_member>> parse(const std::string& text, std::string& why);
};
