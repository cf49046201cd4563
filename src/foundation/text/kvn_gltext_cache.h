// The overlay text cache: for each integer size, the texts drawn at that
// size with their draw count and, once a text has been drawn often enough,
// the vertex array that draws it from GPU memory. Each size keeps at most
// gltext_text_cache_limit texts; the least recently drawn text is evicted
// first and its vertex array and buffer are deleted with it (an evicted
// text simply starts again at 0 uses). Process-wide, shared by every
// renderer.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/system/kvn_lru_map.h"

inline constexpr std::size_t gltext_text_cache_limit = 1024;    // texts per size
inline constexpr std::uint32_t gltext_vertex_array_uses = 100;  // draws before a text gets its vertex array

struct gltext_cache_entry {
    std::uint32_t uses = 0;           // draws so far, capped at gltext_vertex_array_uses
    std::uint32_t vertex_array = 0;   // 0 until made
    std::int32_t chars = 0;           // characters stored in the vertex array
    std::uint32_t vertex_buffer = 0;  // the buffer the vertex array reads, deleted with it
};

class gltext_text_cache {
public:
    // The entry of text at size, made the most recent; added with all
    // fields 0 when missing (which may evict another text of the size).
    gltext_cache_entry& entry(int size, const std::string& text);
    // The entry without touching the order; null when missing.
    const gltext_cache_entry* peek(int size, const std::string& text) const;
    std::size_t count(int size) const;
    // Deletes every vertex array and buffer and forgets every text.
    void release_all();

private:
    using text_map = kvn_lru_map<std::string, gltext_cache_entry>;
    std::map<int, std::unique_ptr<text_map>> sizes_;
};

gltext_text_cache& gltext_texts();
