/*
 * Provokes crashes in forked children and checks from the parent how the child ended and which
 * report files it left. A test passes a fault to crash_child or crash_threads, which load the
 * settings, install the translator on the faulting thread and let the fault happen. Memory the
 * child changes is lost to the parent, so results come back through the wait status and through
 * files under the temporary home. The parent then lists the minidumps folder and takes names and
 * texts apart with the two regular expressions. Tests that run several cases empty that folder
 * before each one.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <latch>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_crash_dumps.h"
#include "foundation/report/kvn_structured_exception_names.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace fs = std::filesystem;

namespace {

// Runs body in a forked child and returns its wait status. The child writes
// no core file and is ended by an alarm should it hang. Faults and the
// translator's process-wide state stay in the child.
int run_in_child(const std::function<void()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        alarm(60);
        body();
        // _exit skips exit handlers and static destructors, and keeps the child from returning
        // into the test runner as a second copy of it. A body that returns normally thus ends with
        // exit code 0, which the crash tests see as a failure because no signal ended the child.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Turns a wait status into text for failed assertions. A child that hung shows up as "killed by
// signal 14", the alarm, and so can be told from one that died of its own fault.
std::string describe(int status) {
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

// Start-up hands the settings over from the program's store.
void set_dump_settings(int limit, int runcount) {
    // This store ends when the function returns, while the tests count on the limit and the run
    // count still holding at the later fault.
    kvn_test::scratch_config config;
    config->set(kvn_settings::stability_minidump_per_session_count_02, limit);
    config->set(kvn_settings::stability_runcount, runcount);
    read_crash_dump_settings(*config);
}

// Formats a time exactly as the third part of a report's name, YYYY-MM-DD-HHMMSS in local time, so
// that the two can be compared as strings.
std::string local_stamp(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d-%H%M%S", &tm);
    return buffer;
}

// Deep enough to run out of any thread's stack.
volatile bool keep_recursing = true;
// Each level holds at least 1 KiB, so an 8 MiB stack is used up after at most 8192 levels. The
// volatile array and the addition after the call keep the compiler from turning the recursion into
// a loop, and the volatile flag keeps it from taking the recursion as endless.
int recurse(int depth) {
    volatile char pad[1024];
    pad[0] = static_cast<char>(depth);
    if (!keep_recursing) return pad[0];
    return recurse(depth + 1) + pad[0];
}

void divide_by_zero() {
    // Volatile operands force the division to happen at run time; with plain constants the
    // compiler could fold or drop it and no SIGFPE would come.
    volatile int zero = 0;
    volatile int numerator = 7;
    volatile int result = numerator / zero;
    (void)result;
}

// Reads a page of a mapped file beyond the file's end.
void read_past_mapped_file() {
    // A writable array, because mkstemp replaces the six X characters in place.
    char name[] = "/tmp/kvn_bus_XXXXXX";
    const int fd = mkstemp(name);
    // The name goes at once, but the open descriptor keeps the file alive, so nothing stays in
    // /tmp after the child has died.
    unlink(name);
    // The new file has 0 bytes, so mapping 4096 succeeds although no part of the page is backed by
    // the file. The read then raises SIGBUS, where an unmapped address would raise SIGSEGV.
    auto* page = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
    (void)page[0];
}

// The temporary home is made in the parent before any fork, so parent and child work on the same
// folder.
class CrashDumps : public testing::Test {
protected:
    fs::path folder() const { return home.cache_folder() / "minidumps"; }

    // A missing folder sets the error code and yields an empty list instead of throwing, so "no
    // reports" holds whether or not the folder was ever made. Sorting is needed because directory
    // order is unspecified.
    std::vector<fs::path> dumps() const {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder(), error)) found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }

    // A child that takes the settings, installs the translator on its main
    // thread (as the GUI thread does) and then runs fault.
    int crash_child(const std::function<void()>& fault, int limit = 1, int runcount = 0) {
        return run_in_child([&] {
            set_dump_settings(limit, runcount);
            install_se_translator();
            fault();
        });
    }

    // As crash_child, with fault run at once on threads_count threads that
    // installed the translator themselves.
    int crash_threads(int threads_count, int limit, const std::function<void()>& fault) {
        return crash_child(
            [&] {
                // Holds every thread until all have installed their translator. Without it the
                // first fault could end the process before the others had started, and the faults
                // would not overlap.
                std::latch ready(threads_count);
                std::vector<std::thread> threads;
                for (int i = 0; i < threads_count; ++i) {
                    threads.emplace_back([&] {
                        install_se_translator();
                        ready.arrive_and_wait();
                        fault();
                    });
                }
                // A fatal fault ends the whole process while the main thread waits here. Should
                // the faults return, the join is still needed, as destroying a joinable thread
                // calls std::terminate.
                for (auto& thread : threads) thread.join();
            },
            limit);
    }

    kvn_test::temp_home home;
};

// Group 1 is the run count, padded to at least five digits, group 2 the four-digit index within
// the run and group 3 the local time. Run count 42 and the first report give a name that starts
// with kvn_00042_0000_.
const std::regex dump_name(R"(kvn_(\d{5,})_(\d{4})_(\d{4}-\d{2}-\d{2}-\d{6})\.dmp)");
// A frame as backtrace_symbols_fd writes it: "module(symbol+0xoff) [0xaddr]"
// or "module(+0xoff) [0xaddr]" (with or without the blank).
const std::regex frame_line(R"(\S+\([^)\n]*\) ?\[0x[0-9a-f]+\])");

// Counts the matches that do not overlap. Callers compare with a minimum, since the exact depth
// depends on how the program was built and on the system libraries.
int count_frames(const std::string& report) {
    const auto begin = std::sregex_iterator(report.begin(), report.end(), frame_line);
    return static_cast<int>(std::distance(begin, std::sregex_iterator()));
}

// Gives the index from the name, "0002" becoming 2, or -1 for a name that does not fit the
// pattern, so a range check on the result also catches wrong names. The name is kept in a variable
// because the match refers into it.
int dump_index(const fs::path& dump) {
    std::smatch match;
    const std::string name = dump.filename().string();
    return std::regex_match(name, match, dump_name) ? std::stoi(match[2]) : -1;
}

}  // namespace

TEST(SEException, IsAStandardExceptionWithTheCode) {
    const SE_Exception original(0xC0000005u);
    const SE_Exception copy(original);
    const std::exception& as_standard = copy;
    EXPECT_STREQ(as_standard.what(), "Unknown exception");
    EXPECT_EQ(copy.code, 0xC0000005u);
}

// The last two rows show that an unlisted code, zero included, gets the same fallback text and not
// a null pointer.
TEST(StructuredExceptionNames, NameTheCodesWithoutPrefix) {
    const std::pair<unsigned, const char*> cases[] = {
        {0x80000001u, "GUARD_PAGE"},
        {0x80000002u, "DATATYPE_MISALIGNMENT"},
        {0xC0000005u, "ACCESS_VIOLATION"},
        {0xC000001Du, "ILLEGAL_INSTRUCTION"},
        {0xC000008Cu, "ARRAY_BOUNDS_EXCEEDED"},
        {0xC0000093u, "FLT_UNDERFLOW"},
        {0xC0000094u, "INT_DIVIDE_BY_ZERO"},
        {0xC00000FDu, "STACK_OVERFLOW"},
        {0xC0000374u, "Unknown OS Exception"},
        {0u, "Unknown OS Exception"},
    };
    for (const auto& [code, name] : cases) EXPECT_STREQ(structured_exception_name(code), name) << std::hex << code;
}

// Calls the mapping directly, so no signal has to be raised. One signal can give several codes:
// SIGBUS becomes 0x80000002 for a misaligned access and 0xC0000006 for a missing page, and SIGSEGV
// with the guard flag set becomes a stack overflow.
TEST(FaultCodes, SignalsMapToTheirStructuredExceptions) {
    const struct {
        int signal, si_code;
        bool guard;
        unsigned expected;
    } cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, 0xC0000005u}, {SIGSEGV, SEGV_ACCERR, true, 0xC00000FDu},
        {SIGBUS, BUS_ADRALN, false, 0x80000002u},   {SIGBUS, BUS_ADRERR, false, 0xC0000006u},
        {SIGILL, ILL_ILLOPN, false, 0xC000001Du},   {SIGILL, ILL_PRVOPC, false, 0xC0000096u},
        {SIGFPE, FPE_INTDIV, false, 0xC0000094u},   {SIGFPE, FPE_FLTDIV, false, 0xC000008Eu},
        {SIGFPE, FPE_FLTINV, false, 0xC0000090u},   {SIGABRT, SI_TKILL, false, 0x40000015u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kvn_fault_signals::exception_code(c.signal, c.si_code, c.guard), c.expected)
            << c.signal << "/" << c.si_code;
    }
}

TEST_F(CrashDumps, FaultLeavesOneNamedPrivateReportWithBacktraceAndEndsTheProcess) {
    const std::time_t before = std::time(nullptr);
    const int status = crash_child(provoke_crash, 1, 42);
    const std::time_t after = std::time(nullptr);
    // Writing the report must not swallow the fault: the process still dies of the original
    // signal.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << describe(status);

    const auto found = dumps();
    ASSERT_EQ(found.size(), 1u);
    const std::string name = found[0].filename().string();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(name, match, dump_name)) << name;
    EXPECT_EQ(match[1], "00042");
    EXPECT_EQ(match[2], "0000");
    std::set<std::string> stamps;
    // The child stamps the name at some moment between the two readings, so every second in that
    // span is accepted. If they are two seconds apart, three stamps are allowed.
    for (std::time_t t = before; t <= after; ++t) stamps.insert(local_stamp(t));
    EXPECT_TRUE(stamps.count(match[3])) << name;

    struct stat info {};
    ASSERT_EQ(::stat(folder().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the folder is open to its
    // owner alone, as is the report with 0600 below.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(found[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string report = kvn_test::read_file(found[0]);
    EXPECT_NE(report.find("Exception: 0xC0000005 ACCESS_VIOLATION\nSignal: 11 SIGSEGV"), std::string::npos) << report;
    EXPECT_NE(report.find("Address: 0x0000000000000000"), std::string::npos) << report;
    const auto backtrace_at = report.find("Backtrace:\n");
    ASSERT_NE(backtrace_at, std::string::npos) << report;
    // Counting starts at the heading, so text earlier in the report cannot add to the number of
    // frames.
    EXPECT_GE(count_frames(report.substr(backtrace_at)), 5) << report;
    // Frames in shared libraries carry their names; the program's own do
    // where its symbols are exported.
    EXPECT_NE(report.find("(__libc_start_main+0x"), std::string::npos) << report;
    Dl_info symbol{};
    if (dladdr(reinterpret_cast<void*>(&provoke_crash), &symbol) && symbol.dli_sname) {
        EXPECT_NE(report.find("provoke_crash"), std::string::npos) << report;
    }
}

TEST_F(CrashDumps, EachKindOfFaultIsNamedInItsReport) {
    const struct {
        const char* what;
        std::function<void()> fault;
        int signal;
        const char* exception;
    } cases[] = {
        {"null write", provoke_crash, SIGSEGV, "ACCESS_VIOLATION"},
        {"integer division", divide_by_zero, SIGFPE, "INT_DIVIDE_BY_ZERO"},
        {"trap instruction", [] { __builtin_trap(); }, SIGILL, "ILLEGAL_INSTRUCTION"},
        {"mapped file too short", read_past_mapped_file, SIGBUS, "IN_PAGE_ERROR"},
        {"abort", [] { std::abort(); }, SIGABRT, "0x40000015 Unknown OS Exception\nSignal: 6 SIGABRT"},
        // Reported from the thread's alternate stack.
        {"stack overflow on a worker",
         [] {
             // The translator belongs to a thread. The one crash_child put on the main thread does
             // not cover this worker, which must install its own before it overflows.
             std::thread([] {
                 install_se_translator();
                 recurse(0);
             }).join();
         },
         SIGSEGV, "STACK_OVERFLOW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Leftovers from the previous case would break the count of one report below. It also
        // means that each child has to make the folder anew.
        fs::remove_all(folder());
        const int status = crash_child(c.fault);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << describe(status);
        const auto found = dumps();
        ASSERT_EQ(found.size(), 1u);
        const std::string report = kvn_test::read_file(found[0]);
        EXPECT_NE(report.find(c.exception), std::string::npos) << report;
        EXPECT_GE(count_frames(report), 3) << report;
    }
}

TEST_F(CrashDumps, PerSessionLimitHoldsForFaultsOnSeveralThreads) {
    // Limits of 0 and -1 both mean no report at all, yet the process must still end by SIGSEGV.
    const struct { int limit, threads, most; } cases[] = {{0, 1, 0}, {-1, 3, 0}, {1, 6, 1}, {3, 6, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + ", threads " + std::to_string(c.threads));
        fs::remove_all(folder());
        const int status = crash_threads(c.threads, c.limit, provoke_crash);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << describe(status);
        const auto found = dumps();
        // An upper bound and not an exact count, because the first thread to finish its report may
        // end the process before the others have written theirs.
        EXPECT_LE(static_cast<int>(found.size()), c.most);
        if (c.most > 0) {
            EXPECT_GE(found.size(), 1u);
        }
        std::set<int> indexes;
        for (const auto& dump : found) {
            indexes.insert(dump_index(dump));
            // No report is cut short by another thread's fault.
            EXPECT_GE(count_frames(kvn_test::read_file(dump)), 3) << dump;
        }
        // The set drops duplicates, so equal sizes prove that no two threads took the same index.
        // With limit 3 the indexes must lie between 0 and 2.
        EXPECT_EQ(indexes.size(), found.size());
        for (const int index : indexes) EXPECT_TRUE(index >= 0 && index < c.most) << index;
    }
}

TEST_F(CrashDumps, ThreadWithoutTranslatorTakesTheNormalCourse) {
    // The child's main thread has the translator but the faulting thread has not: the signal still
    // ends the process, and no report is written.
    const int status = crash_child([] { std::thread(provoke_crash).join(); });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << describe(status);
    EXPECT_TRUE(dumps().empty());
}

TEST_F(CrashDumps, InstallReturnsTheThreadsPreviousTranslator) {
    const int status = run_in_child([] {
        // A fresh thread has no translator yet, so the first call returns null and the second
        // returns the one just installed.
        std::thread([] {
            const bool first_none = install_se_translator() == nullptr;
            const bool second_ours = install_se_translator() == &write_crash_minidump;
            // Ends the whole child from the worker with the verdict as exit code, since a failed
            // expectation inside the child would not reach the parent.
            _exit(first_none && second_ours ? 0 : 1);
        }).join();
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
}

TEST_F(CrashDumps, FolderExistsBeforeAnyCrash) {
    // Asking for the path is enough to create the folder, with private permissions and no report
    // in it.
    const wxString path = get_minidump_folder();
    EXPECT_EQ(std::string(path.fn_str()), folder().string());
    struct stat info {};
    ASSERT_EQ(::stat(folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(dumps().empty());
}

TEST_F(CrashDumps, FileNamesCountUpWithinTheRun) {
    const fs::path names = home.root() / "names.txt";
    // The index counts within one process, so the names are made in a child and handed back
    // through a file. The parent's own count stays as it was.
    const int status = run_in_child([&] {
        set_dump_settings(1, 7);
        std::string text;
        // Two names come out although the limit is 1: making a name does not apply the per-session
        // limit.
        for (int i = 0; i < 2; ++i) {
            const wxFileName file = make_minidump_file_name();
            text += std::string(file.GetPath().fn_str()) + "|" + std::string(file.GetFullName().fn_str()) + "\n";
        }
        kvn_test::write_file(names, text);
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
    const std::string text = kvn_test::read_file(names);
    const std::regex line(folder().string() + R"(\|kvn_00007_000(\d)_\d{4}-\d{2}-\d{2}-\d{6}\.dmp)");
    std::vector<int> indexes;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
        indexes.push_back(std::stoi((*it)[1]));
    }
    // A line that does not fit the pattern is not collected, so this comparison checks format,
    // order and number of the names at once.
    EXPECT_EQ(indexes, (std::vector<int>{0, 1})) << text;
    EXPECT_TRUE(fs::is_directory(folder()));
}
