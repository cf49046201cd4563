/*
 * Tracks live cells by address and ties the shared palette's loading and saving to the set
 * becoming filled or empty. Palette changes made in between stay in memory until the last cell
 * leaves.
 */
#include "playlist/cells/kvn_playlistitem_registry.h"

#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "playlist/kvn_playlistitem.h"

namespace {
constexpr const char* palette_section = "/windows/misc/playlistgrid/plitemcolor";

std::string palette_key(std::size_t n) { return "stored_color_" + std::to_string(n); }
}  // namespace

void kvn_playlistitem_registry::enter(kvn_playlistitem& cell) {
    if (live_.empty()) load_palette();
    live_.insert(&cell);
}

void kvn_playlistitem_registry::leave(kvn_playlistitem& cell) {
    // A cell that isn't entered is ignored, so a repeated leave() on an empty registry doesn't
    // write the palette again.
    if (live_.erase(&cell) == 0) return;
    if (live_.empty()) store_palette();
}

void kvn_playlistitem_registry::for_each(const std::function<void(kvn_playlistitem&)>& visit) const {
    // A copy: a visit may release cells.
    const std::vector<const kvn_playlistitem*> cells(live_.begin(), live_.end());
    for (const kvn_playlistitem* cell : cells) {
        // An earlier visit may have destroyed this cell, so its address is looked up before it is
        // dereferenced.
        if (live_.contains(cell)) visit(const_cast<kvn_playlistitem&>(*cell));
    }
}

void kvn_playlistitem_registry::load_palette() {
    const std::string fallback = color_to_string(kvn_color{0.45f, 0.45f, 0.45f, 1.0f});
    for (std::size_t n = 0; n < palette_size; ++n) {
        palette_[n] = kvn_color{0.45f, 0.45f, 0.45f, 1.0f};
        // Keys run from stored_color_0 to stored_color_11; a missing one falls back to the grey.
        color_from_string(palette_[n], config_.get_string(palette_section, palette_key(n), fallback));
    }
}

void kvn_playlistitem_registry::store_palette() const {
    for (std::size_t n = 0; n < palette_size; ++n) {
        config_.set_string(palette_section, palette_key(n), color_to_string(palette_[n]));
    }
}
