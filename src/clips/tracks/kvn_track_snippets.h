// kvn_track_snippets: the code snippets of the track compositing shaders,
// read once from the two files of the folder "layer-wipe-track":
//
// wipemodes.txt: a line starting with "//--" begins a wipe mode named by
// the rest of the line (translated); other lines starting with "//" and
// empty lines are skipped; every other line is code, kept with a line feed
// in wipe_source. For each name W the code defines coord_W and color_W.
//
// layermodes.txt: the first line is dropped unseen; lines starting with
// "//" and empty lines are skipped; every other line is one layer mode: the
// text up to and including the first ";" is its GLSL statement (with the
// placeholders BUFCOL, LAYCOL and OPACITY), the text from three characters
// past it its name (empty when the line is shorter).
//
// Both are read as text: the encoding from a byte-order mark, else UTF-8;
// lines end at LF, CR LF or CR.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

struct kvn_wipe_modes {
    std::string wipe_source;
    wxArrayString wipe_mode_names;  // translated
};

struct kvn_layer_modes {
    std::vector<std::string> layer_mode_code;
    wxArrayString layer_mode_names;
};

// Nothing when the file cannot be opened or read, or when its bytes are
// not in the encoding its byte-order mark names (a corrupt file).
std::optional<kvn_wipe_modes> read_wipe_modes(const wxString& path);
std::optional<kvn_layer_modes> read_layer_modes(const wxString& path);

// Lines of a text file's bytes as above (no line end kept); none for
// bytes not in the encoding of their mark.
std::vector<wxString> split_snippet_lines(const std::string& bytes);

// The eleven standard wipe-mode names, untranslated.
const std::vector<wxString>& standard_wipe_mode_names();
