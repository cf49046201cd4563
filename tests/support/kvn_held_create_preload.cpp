// A library the outside tests put in front of KVN with LD_PRELOAD: it holds
// back the creation of one file, so that a test can act while a worker
// thread of KVN stands at a known point. The first fopen for writing whose
// path ends with $KVN_TEST_HOLD_CREATE creates the file $KVN_TEST_HOLD_MARK
// (the test then knows the thread is held) and waits until the file
// $KVN_TEST_HOLD_GATE exists (the test lets it go on). Every other open is
// passed on untouched. Without the three variables it changes nothing.
// Both names are defined as they are: no large-file renaming of fopen.
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using fopen_function = FILE* (*)(const char*, const char*);

std::atomic<bool> held_once{false};

bool held_ends_with(const char* text, const char* end) {
    const std::size_t text_length = std::strlen(text);
    const std::size_t end_length = std::strlen(end);
    return end_length > 0 && text_length >= end_length && std::strcmp(text + text_length - end_length, end) == 0;
}

bool held_writes(const char* mode) { return mode && (std::strchr(mode, 'w') || std::strchr(mode, 'a')); }

void held_mark(const char* path) {
    const int created = creat(path, 0644);
    if (created >= 0) close(created);
}

void hold_if_wanted(const char* path, const char* mode) {
    const char* wanted = std::getenv("KVN_TEST_HOLD_CREATE");
    const char* mark = std::getenv("KVN_TEST_HOLD_MARK");
    const char* gate = std::getenv("KVN_TEST_HOLD_GATE");
    if (!wanted || !mark || !gate || !path || !held_writes(mode) || !held_ends_with(path, wanted)) return;
    if (held_once.exchange(true)) return;
    held_mark(mark);
    while (access(gate, F_OK) != 0) usleep(50000);
}

FILE* held_open(const char* name, const char* path, const char* mode) {
    hold_if_wanted(path, mode);
    auto real = reinterpret_cast<fopen_function>(dlsym(RTLD_NEXT, name));
    return real ? real(path, mode) : nullptr;
}

}  // namespace

extern "C" FILE* fopen(const char* path, const char* mode) { return held_open("fopen", path, mode); }

extern "C" FILE* fopen64(const char* path, const char* mode) { return held_open("fopen64", path, mode); }
