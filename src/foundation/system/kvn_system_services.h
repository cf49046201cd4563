// Small services of the process: the administrator check, the machine's
// free memory, a string hash and the lock that the IO code shares.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

// True when the process runs with administrator rights (effective user 0).
bool is_user_admin();

// The machine's available physical memory in bytes (MemAvailable, else the
// free memory the kernel reports). Any thread.
std::uint64_t get_memory_status();

// MurmurHash2 of the string's bytes, seed 0. Any thread.
std::uint32_t hash_string(std::string text);

// The one process-wide lock of the IO code, held only for short look-ups.
// It exists from the first call until exit. Any thread.
std::mutex& get_shared_io_lock();
