// Swaps bytes 0 and 2 of every 4-byte pixel in place (BGRA to RGBA and
// back). The image compression library's multi-threaded version
// (mt_flip_it_bgra) is registered at start-up; until then the swap runs
// on the calling thread. Any thread may call swap_bgra.
#pragma once

using kvn_bgra_swap_function = void (*)(unsigned char* buffer, int size);

// Registers the swap to use (null: the built-in one). Set it before
// threads use swap_bgra.
void set_bgra_swap_function(kvn_bgra_swap_function swap);

// size in bytes; a trailing partial pixel is left alone.
void swap_bgra(unsigned char* buffer, int size);
