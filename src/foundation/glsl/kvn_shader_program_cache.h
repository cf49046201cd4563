// The process-wide cache of linked GLSL programs and its copy on disk.
//
// Every program built so far is kept under its program key; programs are
// never deleted while the program runs, because proxies share them. A hit
// needs the same key and the same stage sources: sets that share a key
// (texts swapped between stages, or a hash collision) get entries of their
// own.
//
// On disk there is one file per entry in get_shader_cache_folder(), named
// after the key ("123.kvn_shadercache"; further entries of the same key
// "123.1.kvn_shadercache", ...). The first live kvn_glslproxy restores the
// files, the last one writes the cache back.
//
// GUI thread only, with the program's GL context current (restoring
// links programs).
#pragma once
#include <GL/glew.h>

#include <cstdint>
#include <map>
#include <vector>

#include <wx/string.h>

#include "foundation/glsl/kvn_shader_stage_set.h"

struct shader_cache_entry {
    std::uint32_t key = 0;
    GLuint program = 0;
    shader_stage_set stages;  // as the caller passed them (shader names normally 0)
};

using shader_program_cache_map = std::map<std::uint32_t, std::vector<shader_cache_entry>>;

shader_program_cache_map& shader_program_cache();

// The entry of key whose sources equal those of stages, or null.
const shader_cache_entry* find_cached_program(std::uint32_t key, const shader_stage_set& stages);

// Adds the entry, or replaces the program of the entry with the same key
// and sources (the replaced program is not deleted).
void store_cached_program(const shader_cache_entry& entry);

// Forgets every entry. The programs stay with the GL context that linked
// them: a later context may share none of them.
void forget_cached_programs();

// The local data folder followed by "kvn_shadercache", no trailing separator.
wxString get_shader_cache_folder();

// Writes every entry to its file (through a temporary file, so a file is
// never left half-written). Files of programs no longer cached stay.
void save_shader_cache();

// Links every cached file of this build again under the name "restored
// from cache" and stores it. Files of another build are left alone;
// damaged files and files whose key does not match their sources are
// reported as a note and deleted.
void load_shader_cache();
