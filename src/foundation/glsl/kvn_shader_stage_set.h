// The description of one GLSL program: the sources of its up to five
// stages, always in the order of shader_stage_types (vertex, fragment,
// tessellation control, tessellation evaluation, geometry), and the key
// under which the shader program cache keeps it.
#pragma once
#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The build number: it starts every program key and heads every shader
// cache file.
inline constexpr std::uint32_t shader_cache_build_number = 5014;

// GL shader types in stage order. Its length bounds every loop over stages.
extern const std::vector<GLenum> shader_stage_types;
inline constexpr std::size_t shader_stage_count = 5;

struct shader_stage_set {
    // GLSL text of each stage (UTF-8, the platform's narrow encoding); an
    // empty text means the stage is absent.
    std::array<std::string, shader_stage_count> source;
    // Wildcards by which the effect-pack loader finds each stage's file.
    std::array<std::string, shader_stage_count> file_pattern{"*.kvv", "*.kvf", "*.kvtc", "*.kvte", "*.kvg"};
    // GL shader names; link_shader_program fills them in its own copy.
    std::array<GLuint, shader_stage_count> shader{};

    bool has_any_source() const;
    // Same text in every stage (patterns and shader names do not count).
    bool same_sources(const shader_stage_set& other) const;
};

// The program key: the build number XOR the MurmurHash2 (seed 0) of each
// stage's source. Absent stages change nothing, and the key does not tell
// which stage a text is in: it names cache files, and a cache hit still
// compares the sources.
std::uint32_t shader_program_key(const shader_stage_set& stages);
