// kvn_playlistitem_registry: the live cells of one playlist and the colour
// palette they share.
//
// It owns no cell: a cell lives as long as something holds it (a grid
// position, an undo state of the playlist, a running operation) and leaves
// the registry in its destructor. The first cell to arrive loads the 12
// palette colours from the settings, the last one to go writes them back.
//
// GUI thread only.
#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <set>

#include "foundation/math/kvn_color.h"

class kvn_config;
class kvn_playlistitem;

class kvn_playlistitem_registry {
public:
    static constexpr std::size_t palette_size = 12;

    // The store outlives the registry.
    explicit kvn_playlistitem_registry(kvn_config& config) : config_(config) {}
    kvn_playlistitem_registry(const kvn_playlistitem_registry&) = delete;
    kvn_playlistitem_registry& operator=(const kvn_playlistitem_registry&) = delete;

    void enter(kvn_playlistitem& cell);
    void leave(kvn_playlistitem& cell);

    std::size_t live_count() const { return live_.size(); }
    bool is_live(const kvn_playlistitem* cell) const { return live_.contains(cell); }
    void for_each(const std::function<void(kvn_playlistitem&)>& visit) const;

    std::array<kvn_color, palette_size>& palette() { return palette_; }

private:
    void load_palette();
    void store_palette() const;

    kvn_config& config_;
    std::set<const kvn_playlistitem*> live_;
    std::array<kvn_color, palette_size> palette_{};
};
