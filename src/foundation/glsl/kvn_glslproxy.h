// A holder of one GLSL program. Media kinds, tracks, effects, keystone
// elements and editors derive from it or hold one; all of them share the
// programs of the process-wide shader program cache, so sources that were
// built once cost nothing to build again. The proxy does not own its
// program: the cache keeps the programs while any proxy lives.
//
// The first live proxy restores the disk cache, the last one writes it
// back and empties the cache, so that proxies made later in another
// context link their programs there: create the first proxy while the
// program's GL context is current.
// GUI thread only.
#pragma once
#include <GL/glew.h>

#include <map>

#include <wx/string.h>

#include "foundation/glsl/kvn_shader_stage_set.h"
#include "foundation/system/kvn_instancecounted.h"

class kvn_glslproxy : public kvn_instancecounted<kvn_glslproxy> {
public:
    kvn_glslproxy();
    ~kvn_glslproxy();
    kvn_glslproxy(const kvn_glslproxy&) = default;
    kvn_glslproxy& operator=(const kvn_glslproxy&) = default;

    // Gives the proxy the program of stages, from the cache or newly built;
    // name labels failure reports only. Returns whether it has a program.
    bool compileProgram(const wxString& name, const shader_stage_set& stages);

    // Vertex and fragment files relative to the program's working folder.
    bool load(const wxString& name, const wxString& vertex_file, const wxString& fragment_file);
    // Vertex and fragment files by path. A file that cannot be read gives
    // an empty stage (the toolkit reports the file).
    bool load_stage_files(const wxString& name, const wxString& vertex_path, const wxString& fragment_path);

    // glUseProgram of the program (with true) or of 0; always true.
    bool use(bool on);

    // The uniform's location, from the proxy's map or asked from GL; with
    // remember, GL's answer (also -1) is kept in the map.
    GLint get_uniform_location(const wxString& uniform, bool remember);
    void clear_uniform_cache();

    bool is_valid() const { return valid_; }
    GLuint get_program() const { return program_; }

private:
    bool valid_ = false;
    std::map<wxString, GLint> uniform_locations_;
    GLuint program_ = 0;
};
