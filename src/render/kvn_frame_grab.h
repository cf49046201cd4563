// kvn_frame_grab: saves one frame of the master output as a PNG file, on
// request (the screenshot command or a script). The picture is read from
// the texture at once, upright, whole or cut to a section; the request is
// spent whether or not the file could be written, and a file that cannot
// be written is logged with its path (S045).
//
// Where the file goes: only the operator's own command may name an
// absolute path; every other name, and a name from a script always,
// becomes a file name (its folder and extension dropped, ".png" added)
// inside the screenshot folder; an empty name becomes "Kovanta_Frame_"
// and the frame number. Without a screenshot folder only the operator's
// absolute path is written.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include <array>
#include <cstdint>

#include <wx/string.h>

// Who asked for a grab.
enum class kvn_grab_caller { operator_command, script };

class kvn_frame_grab {
public:
    // A section is x, y (from the top), width, height; without a width or
    // height the whole picture.
    using section = std::array<int, 4>;

    void request(const wxString& file, const section& area, kvn_grab_caller caller);
    bool is_requested() const { return requested; }
    // Saves texture when a grab is requested and spends the request.
    void grab(GLuint texture, const wxString& directory, std::int32_t frame_number);

    static wxString file_path(const wxString& file, kvn_grab_caller caller, const wxString& directory,
                              std::int32_t frame_number);
    // Writes texture's level 0 (cut to area) as a PNG file; false when
    // nothing could be written.
    static bool save_png(GLuint texture, const section& area, const wxString& path);

private:
    bool requested = false;
    wxString file;
    section area{};
    kvn_grab_caller caller = kvn_grab_caller::script;
};
