/*
 * Exchanges the outer colour bytes of each complete pixel: size 10 swaps at 0 and 4 and leaves
 * bytes 8 and 9.
 */
#include "foundation/gldraw/kvn_bgra_swap.h"

#include <utility>

void swap_bgra(unsigned char* buffer, int size) {
    for (int i = 0; i + 3 < size; i += 4) std::swap(buffer[i], buffer[i + 2]);
}
