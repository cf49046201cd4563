/*
 * Fixes the stage order and derives the program key, the lookup key of the cache in memory and on
 * disk.
 */
#include "foundation/glsl/kvn_shader_stage_set.h"

#include "foundation/math/kvn_murmur_hash2.h"

const std::vector<GLenum> shader_stage_types{GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_TESS_CONTROL_SHADER,
                                             GL_TESS_EVALUATION_SHADER, GL_GEOMETRY_SHADER};

bool shader_stage_set::has_any_source() const {
    for (const std::string& text : source) {
        if (!text.empty()) return true;
    }
    return false;
}

bool shader_stage_set::same_sources(const shader_stage_set& other) const { return source == other.source; }

std::uint32_t shader_program_key(const shader_stage_set& stages) {
    std::uint32_t key = shader_cache_build_number;
    for (std::size_t i = 0; i < shader_stage_types.size(); ++i) {
        const std::string& text = stages.source[i];
        // XOR ignores order, so swapped texts give the same key, and two stages with identical
        // text cancel out. Callers therefore need same_sources besides the key.
        key ^= murmur_hash2(text.data(), static_cast<std::int32_t>(text.size()), 0);
    }
    return key;
}
