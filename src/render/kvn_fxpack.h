// kvn_fxpack: an effect read from an effect pack, a zip archive with the
// stage files in its folder effects/ (the first file of each stage's
// wildcard: *.kvv vertex, *.kvf fragment, *.kvtc tessellation control,
// *.kvte tessellation evaluation, *.kvg geometry) and the pictures the
// stages sample in textures/.
//
// A pack is read when its effect is first used (load), never at start:
// loading unpacks the pictures into the effect texture folder (each named
// the effect's name followed by the picture's file name, written private
// to the user; a picture that cannot be written is logged), decodes each
// stage text (kvn_effect_stage_text), reads its uniforms in stage order and
// compiles the program. A grammar error is logged once, followed by the
// pack's path, and the load fails; a failed load is tried again from
// scratch at the next load (the records of the failed try are emptied
// first). A loaded pack answers at once and never reads the archive again.
// A pack past the archive's limits, or whose pictures would take the
// texture folder past max_texture_folder_bytes, is refused whole (FX005).
//
// A tessellation evaluation or geometry stage sets uses_patches; only a
// pack with a tessellation evaluation stage is drawn as one four-vertex
// patch (draws_patches), since patches without that stage draw nothing.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/glsl/kvn_shader_stage_set.h"
#include "render/kvn_effectbase.h"

class kvn_fxpack_archive;

class kvn_fxpack : public kvn_effectbase {
public:
    // name: the effect's name (the pack's file name without extension);
    // texture_folder: where pictures are unpacked, with a separator at
    // its end; environment: as for kvn_effectbase. Does not load.
    kvn_fxpack(const wxString& name, wxString texture_folder, kvn_effect_environment* environment);
    ~kvn_fxpack() override;

    // All the pictures of every pack in the texture folder together.
    static constexpr std::uintmax_t max_texture_folder_bytes = std::uintmax_t{1} << 30;

    // Remembers the pack's path; load reads it.
    void set_file(const wxString& path);
    const wxString& get_file() const { return pack_file; }

    bool load() override;
    bool is_loaded() const { return loaded; }
    // True when the program has a tessellation evaluation stage: the pass
    // is then drawn as one patch, else as the quad.
    bool draws_patches() const { return has_tessellation_evaluation; }

private:
    // False (logged) when the pictures would overfill the texture folder.
    bool unpack_pictures(const kvn_fxpack_archive& archive) const;
    void refuse(const std::string& why) const;
    // Reads, parses and keeps one stage; false (logged) at a grammar error.
    bool read_stage(const kvn_fxpack_archive& archive, std::size_t stage, shader_stage_set& stages);

    wxString pack_file;
    bool loaded = false;
    bool has_tessellation_evaluation = false;
};
