#include "foundation/gldraw/kvn_bgra_swap.h"

#include <utility>

namespace {

void swap_on_this_thread(unsigned char* buffer, int size) {
    for (int i = 0; i + 3 < size; i += 4) std::swap(buffer[i], buffer[i + 2]);
}

kvn_bgra_swap_function registered_swap = nullptr;

}  // namespace

void set_bgra_swap_function(kvn_bgra_swap_function swap) { registered_swap = swap; }

void swap_bgra(unsigned char* buffer, int size) {
    if (registered_swap != nullptr) {
        registered_swap(buffer, size);
    } else {
        swap_on_this_thread(buffer, size);
    }
}
