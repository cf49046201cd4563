#include "foundation/glsl/kvn_glslproxy.h"

#include <wx/log.h>
#include <wx/txtstrm.h>
#include <wx/wfstream.h>

#include "foundation/files/kvn_app_folders.h"
#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/glsl/kvn_shader_link.h"
#include "foundation/glsl/kvn_shader_program_cache.h"

namespace {

// The file as text with line feeds only, a line feed after every line. A
// byte-order mark chooses the encoding, otherwise UTF-8. A file that cannot
// be opened gives an empty text; the toolkit reports it.
wxString read_text_file(const wxString& path) {
    wxFileInputStream file(path);
    if (!file.IsOk()) return wxString();
    wxTextInputStream text(file, " \t", wxConvAuto(wxFONTENCODING_UTF8));
    wxString result;
    while (true) {
        const wxString line = text.ReadLine();
        if (file.Eof() && line.empty()) break;
        result << line << "\n";
        if (!file.IsOk()) break;
    }
    return result;
}

}  // namespace

kvn_glslproxy::kvn_glslproxy() {
    if (live_count() == 1) load_shader_cache();
}

kvn_glslproxy::~kvn_glslproxy() {
    uniform_locations_.clear();
    valid_ = false;
    if (live_count() != 1) return;
    // The last proxy: the programs go to disk, and the next first proxy
    // links them again in whatever context is current then.
    save_shader_cache();
    forget_cached_programs();
}

bool kvn_glslproxy::compileProgram(const wxString& name, const shader_stage_set& stages) {
    uniform_locations_.clear();
    valid_ = false;
    const std::uint32_t key = shader_program_key(stages);
    if (const shader_cache_entry* cached = find_cached_program(key, stages)) {
        valid_ = true;
        program_ = cached->program;
        return true;
    }
    wxLogDebug("kvn_glslproxy::compileProgram: NO cache hit");
    program_ = link_shader_program(name, stages);
    valid_ = program_ != 0;
    if (!valid_) return false;
    store_cached_program(shader_cache_entry{key, program_, stages});
    return true;
}

bool kvn_glslproxy::load(const wxString& name, const wxString& vertex_file, const wxString& fragment_file) {
    return load_stage_files(name, working_dir_path(vertex_file), working_dir_path(fragment_file));
}

bool kvn_glslproxy::load_stage_files(const wxString& name, const wxString& vertex_path, const wxString& fragment_path) {
    shader_stage_set stages;
    stages.source[0] = read_text_file(vertex_path).utf8_string();
    stages.source[1] = read_text_file(fragment_path).utf8_string();
    return compileProgram(name, stages);
}

bool kvn_glslproxy::use(bool on) {
    kvn_gl.UseProgram(on ? program_ : 0);
    return true;
}

GLint kvn_glslproxy::get_uniform_location(const wxString& uniform, bool remember) {
    if (const auto found = uniform_locations_.find(uniform); found != uniform_locations_.end()) {
        return found->second;
    }
    const GLint location = glGetUniformLocation(program_, uniform.utf8_str());
    if (remember) uniform_locations_[uniform] = location;
    return location;
}

void kvn_glslproxy::clear_uniform_cache() {
    uniform_locations_.clear();
    valid_ = false;
}
