/*
 * Keeps a separate least-recently-used map of texts for each size and deletes an entry's GL
 * objects through a callback. Eviction and release_all both reach that callback; destroying a map
 * does not.
 */
#include "foundation/text/kvn_gltext_cache.h"

namespace {

// An entry whose vertex array was never made holds the names 0, which GL ignores on deletion.
void delete_gl_names(const std::string&, gltext_cache_entry& entry) {
    glDeleteVertexArrays(1, &entry.vertex_array);
    glDeleteBuffers(1, &entry.vertex_buffer);
    entry.vertex_array = 0;
    entry.vertex_buffer = 0;
}

}  // namespace

gltext_cache_entry& gltext_text_cache::entry(int size, const std::string& text) {
    std::unique_ptr<text_map>& texts = sizes_[size];
    // Each size has its own limit, so filling one evicts nothing from another.
    if (!texts) texts = std::make_unique<text_map>(gltext_text_cache_limit, delete_gl_names);
    return texts->get(text);
}

const gltext_cache_entry* gltext_text_cache::peek(int size, const std::string& text) const {
    const auto found = sizes_.find(size);
    return found == sizes_.end() ? nullptr : found->second->peek(text);
}

std::size_t gltext_text_cache::count(int size) const {
    const auto found = sizes_.find(size);
    return found == sizes_.end() ? 0 : found->second->size();
}

void gltext_text_cache::release_all() {
    // clear must run before the maps are dropped, since it passes the entries to the callback.
    for (auto& [size, texts] : sizes_) texts->clear();
    sizes_.clear();
}

gltext_text_cache& gltext_texts() {
    static gltext_text_cache instance;
    return instance;
}
