// Measured sizes of overlay texts: for each integer size, text -> (width,
// height) in pixels. Each size keeps at most gltext_extent_cache_limit
// texts and forgets the least recently used first. Process-wide, lives
// until process exit. GUI thread only.
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "foundation/system/kvn_lru_map.h"

inline constexpr std::size_t gltext_extent_cache_limit = 1024;  // texts per size

class gltext_extent_cache {
public:
    using extent = std::pair<int, int>;

    // The cached extent of text at size; measured with measure and kept
    // when missing.
    extent get(int size, const std::wstring& text, const std::function<extent()>& measure);
    std::size_t count(int size) const;
    // Forgets every measured text, as at the start of the program. For tests.
    void clear();

private:
    using text_map = kvn_lru_map<std::wstring, extent>;
    std::map<int, std::unique_ptr<text_map>> sizes_;
};

gltext_extent_cache& gltext_extents();
