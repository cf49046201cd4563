// kvn_texture_pool_budget: the media memory budget, and the pool's share of
// the per-frame update.
//
// The budget is taken from the settings on the first evaluation and kept
// for the life of the budget (the media cache owns it: the program's run): /memory/ scheme "fixed" (exactly that text)
// gives /memory/fixed/ amount MiB, any other scheme /memory/relative/
// amount per cent of the physical memory that was free at the first
// evaluation. A budget of 0 is read again on every evaluation.
//
// The global media cache calls these from its per-frame update (GUI
// thread): evaluate with its cached-frame bytes, then
// return_one_frame_textures with the level.
#pragma once
#include <cstdint>
#include <optional>

class kvn_config;

struct kvn_memory_pressure {
    int level = 0;          // 0..4: twice used / budget, cut to a whole number
    double budget = 0.0;    // bytes
    std::int64_t used = 0;  // cached-frame bytes plus the pool's byte total
};

class kvn_texture_pool_budget {
public:
    // The pressure of the cached-frame bytes and the pool's byte total; the
    // store holds the budget's settings.
    kvn_memory_pressure evaluate(kvn_config& config, std::int64_t cache_memory_bytes);
    // Forgets the budget, so the next evaluation reads the settings again
    // (the free memory stays the one read at the first evaluation).
    void forget() { budget_ = 0.0; }

private:
    double budget_ = 0.0;
    std::optional<std::uint64_t> free_memory_at_first_;
};

// Level above 1 (the budget is reached): the free textures of tags 0 and 1
// are deleted. Then every texture taken for one frame goes back to the
// free list.
void return_one_frame_textures(int pressure_level);
