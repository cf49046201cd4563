// kvn_preload_maker: makes the preload clip a new preload place owns. The
// preload bank implements it (it knows what a preload clip needs); the
// preloads canvas asks it for every place it appends.
//
// GUI thread only.
#pragma once
#include <memory>

class kvn_preloadclip;

class kvn_preload_maker {
public:
    virtual ~kvn_preload_maker() = default;
    // A new preload for the place with that index (from 0).
    virtual std::unique_ptr<kvn_preloadclip> make_preload(unsigned place_index) = 0;
};
