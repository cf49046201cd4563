// Swaps bytes 0 and 2 of every 4-byte pixel in place (BGRA to RGBA and
// back), on the calling thread. Any thread may call swap_bgra.
#pragma once

// size in bytes; a trailing partial pixel is left alone.
void swap_bgra(unsigned char* buffer, int size);
