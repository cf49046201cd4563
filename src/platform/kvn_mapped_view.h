// mapped_view: one view of a file mapped into memory (read only), made by
// file_mapping::map_view and unmapped by unmap or when the view dies.
//
// Threads: one owner; a view is not shared while it changes.
#pragma once
#include <cstdint>

class mapped_view {
public:
    mapped_view() = default;
    ~mapped_view();
    mapped_view(const mapped_view&) = delete;
    mapped_view& operator=(const mapped_view&) = delete;

    // Unmaps the view when one is mapped.
    void unmap();
    // Takes over a mapping of length bytes at address (the previous one is
    // unmapped first).
    void adopt(void* address, std::uint64_t length);

    void* get_base() const { return base; }
    std::uint64_t get_length() const { return length; }
    bool is_mapped() const { return base != nullptr; }

private:
    void* base = nullptr;
    std::uint64_t length = 0;
};
