/*
 * Owns one mmap region; base and length change together, and a null base means nothing is mapped.
 */
#include "platform/kvn_mapped_view.h"

#include <sys/mman.h>

mapped_view::~mapped_view() { unmap(); }

void mapped_view::unmap() {
    if (base) munmap(base, static_cast<std::size_t>(length));
    base = nullptr;
    length = 0;
}

void mapped_view::adopt(void* address, std::uint64_t new_length) {
    unmap();
    base = address;
    length = new_length;
}
