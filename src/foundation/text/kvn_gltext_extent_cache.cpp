/*
 * Looks a text up in its size's map and calls the measuring function only on a miss, storing the
 * result for the next caller.
 */
#include "foundation/text/kvn_gltext_extent_cache.h"

gltext_extent_cache::extent gltext_extent_cache::get(int size, const std::wstring& text,
                                                     const std::function<extent()>& measure) {
    std::unique_ptr<text_map>& texts = sizes_[size];
    if (!texts) texts = std::make_unique<text_map>(gltext_extent_cache_limit);
    if (const extent* cached = texts->find(text)) return *cached;
    // Measuring comes before storing, so a measure that throws leaves no extent behind for the
    // text.
    const extent measured = measure();
    texts->get(text) = measured;
    return measured;
}

std::size_t gltext_extent_cache::count(int size) const {
    const auto found = sizes_.find(size);
    return found == sizes_.end() ? 0 : found->second->size();
}

void gltext_extent_cache::clear() { sizes_.clear(); }

gltext_extent_cache& gltext_extents() {
    static gltext_extent_cache instance;
    return instance;
}
