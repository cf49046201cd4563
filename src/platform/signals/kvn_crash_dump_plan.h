// What a crash dump needs at the moment of a fault, prepared beforehand in
// normal context because a signal handler may not allocate, lock or read
// the configuration: the dump folder, the most dumps one run may write, the
// run number, the clock's local-time offset, and the run's counts.
//
// Dump files are named "kvn_%05ld_%04ld_<local time>" with the extension
// "dmp" from the run number, the dump's index within the run (0 for the
// first) and the local time "%Y-%m-%d-%H%M%S".
//
// Threads: the setters from any thread in normal context (the folder before
// any thread can fault into a dump); every other member from any thread,
// also inside a signal handler. Several threads may fault at once: the
// counts are atomic, so they never hand out more dumps than the limit or
// the same index twice.
#pragma once
#include <atomic>
#include <climits>
#include <cstdint>
#include <filesystem>

#include "platform/kvn_local_time_stamp.h"
#include "platform/signals/kvn_signal_safe_text.h"

class kvn_crash_dump_plan {
public:
    static constexpr const char* extension = "dmp";

    // False (and nothing changed) when the path does not fit a path buffer.
    bool set_folder(const std::filesystem::path& folder);
    void set_dump_limit(int limit) { dump_limit_.store(limit); }
    void set_run_number(long run_number) { run_number_.store(run_number); }
    kvn_local_time_stamp& clock() { return clock_; }

    // The dump folder; "" until set.
    const char* folder() const;
    // Creates the folder and its missing parents, private to the user
    // (0700). True when it exists afterwards.
    bool create_folder() const;

    // Takes one of the run's dumps: true while fewer than the limit were
    // taken. A taken dump counts whether or not its file is written.
    bool claim_dump();
    int dumps_claimed() const { return dumps_claimed_.load(); }

    // Appends the next dump's file name without the extension and raises
    // the dump index.
    void append_file_stem(kvn_signal_safe_text& name, std::int64_t utc_seconds);

    // Dump writers at work: a fault ends the process only after they have
    // finished, so that no dump is cut short by another thread's fault.
    void begin_writing() { writers_.fetch_add(1); }
    void end_writing() { writers_.fetch_sub(1); }
    // Waits until no writer is at work, at most max_milliseconds.
    void wait_for_writers(int max_milliseconds) const;

private:
    char folder_[PATH_MAX] = {};
    std::atomic<bool> folder_set_{false};
    std::atomic<int> dump_limit_{1};
    std::atomic<long> run_number_{0};
    std::atomic<int> dumps_claimed_{0};
    std::atomic<long> next_index_{0};
    std::atomic<int> writers_{0};
    kvn_local_time_stamp clock_;
};

// The process's plan, used by the fault handlers. It stays process-wide: a
// signal handler gets no pointer of ours, so it can only reach what is
// there without an owner (docs/architecture.md, "Process-wide by nature").
kvn_crash_dump_plan& crash_dump_plan();
