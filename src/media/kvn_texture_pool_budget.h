// The media memory budget and the pool's share of the per-frame update.
//
// The budget is taken from the settings on the first evaluation and kept
// for the rest of the run: /memory/ scheme "fixed" (exactly that text)
// gives /memory/fixed/ amount MiB, any other scheme /memory/relative/
// amount per cent of the physical memory that was free at the first
// evaluation. A budget of 0 is read again on every evaluation.
//
// The global media cache calls these from its per-frame update (GUI
// thread): evaluate_memory_budget with its cached-frame bytes, then
// return_one_frame_textures with the level.
#pragma once
#include <cstdint>

struct kvn_memory_pressure {
    int level = 0;          // 0..4: twice used / budget, cut to a whole number
    double budget = 0.0;    // bytes
    std::int64_t used = 0;  // cached-frame bytes plus the pool's byte total
};

kvn_memory_pressure evaluate_memory_budget(std::int64_t cache_memory_bytes);

// Level above 1 (the budget is reached): the free textures of tags 0 and 1
// are deleted. Then every texture taken for one frame goes back to the
// free list.
void return_one_frame_textures(int pressure_level);

// Forgets the budget, so the next evaluation reads the settings again. For
// tests.
void forget_memory_budget();
