/*
 * Writes a text report for a fault and then ends the process. Installing the translator does the
 * groundwork in normal context: it sets the dump folder, loads the unwinder, refreshes the clock
 * and installs the handlers. A fault handed to write_crash_minidump() then claims a dump from the
 * shared plan, writes header and backtrace to a file, and waits for other writers before the
 * process ends.
 */
#include "foundation/report/kvn_crash_dumps.h"

#include <cstdint>
#include <filesystem>
#include <mutex>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_structured_exception_names.h"
#include "platform/kvn_private_file.h"
#include "platform/kvn_process_identity.h"
#include "platform/kvn_user_folders.h"
#include "platform/signals/kvn_backtrace.h"
#include "platform/signals/kvn_crash_dump_plan.h"

namespace {

// How long a fault waits for reports that other threads are writing.
constexpr int writer_wait_ms = 5000;

std::filesystem::path minidump_folder_path() { return kvn_user_folders::local_data_folder() / "minidumps"; }

// What a fault needs that only normal context can provide, once per process.
void prepare_process() {
    static std::once_flag once;
    // If a step throws, the flag stays unset and the next caller runs both steps again.
    std::call_once(once, [] {
        crash_dump_plan().set_folder(minidump_folder_path());
        kvn_backtrace::load_unwinder();
    });
}

// An unlisted signal gets a generic word; the report prints the number in front of it, so it can
// still be identified.
const char* signal_name(int signal) {
    switch (signal) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        default: return "signal";
    }
}

void append_fault(kvn_signal_safe_text& text, const kvn_exception_pointers& pointers) {
    text.append("Exception: ")
        .append_hex(pointers.code, 8)
        .append(" ")
        .append(structured_exception_name(pointers.code));
    text.append("\nSignal: ").append_decimal(pointers.signal).append(" ").append(signal_name(pointers.signal));
    // Without signal information the line ends after the signal's name, as in the stand-alone
    // record that write_crash_minidump() makes for a null pointer.
    if (const siginfo_t* info = pointers.info) {
        text.append(", code ").append_decimal(info->si_code);
        // Positive codes come from the processor, the others from a sender.
        if (info->si_code > 0 && pointers.signal != SIGABRT) {
            text.append("\nAddress: ").append_hex(reinterpret_cast<std::uintptr_t>(info->si_addr), 16);
        } else {
            // SIGABRT comes here whatever its code, because an abort has no faulting address to
            // show.
            text.append("\nSent by process: ").append_decimal(info->si_pid);
        }
    }
    text.append("\n");
}

bool write_dump_file(kvn_crash_dump_plan& plan, const kvn_exception_pointers* pointers) {
    if (!plan.create_folder()) return false;
    kvn_signal_safe_text path;
    path.append(plan.folder()).append("/");
    plan.append_file_stem(path, kvn_local_time_stamp::now());
    path.append(".").append(kvn_crash_dump_plan::extension);
    // A cut-off path would name some other file, so the report is given up instead.
    if (path.truncated()) return false;
    const kvn_private_file file(path.c_str());
    return file.is_open() && write_minidump(file.descriptor(), pointers);
}

}  // namespace

void read_crash_dump_settings(kvn_config& config) {
    crash_dump_plan().set_dump_limit(config.get(kvn_settings::stability_minidump_per_session_count_02));
    crash_dump_plan().set_run_number(config.get(kvn_settings::stability_runcount));
}

se_translator_function install_se_translator() {
    prepare_process();
    // Runs on every call, unlike the preparation above. Both precede the handlers, so that a fault
    // right after installation finds the folder, unwinder and clock ready.
    crash_dump_plan().clock().refresh();
    kvn_fault_signals::install_handlers();
    return kvn_fault_signals::set_thread_translator(&write_crash_minidump);
}

void write_crash_minidump(unsigned int code, const kvn_exception_pointers* pointers) {
    // Stands in for a null argument, so that the report and end_process() below have a signal to
    // use: SIGABRT, with no further information.
    const kvn_exception_pointers without_signal{code, SIGABRT, nullptr, nullptr};
    if (!pointers) pointers = &without_signal;
    kvn_crash_dump_plan& plan = crash_dump_plan();
    // Counted as a writer before the claim, so that a thread ending the
    // process meanwhile waits for this report.
    plan.begin_writing();
    // A report that cannot be written still counts; nothing can be told.
    if (plan.claim_dump()) write_dump_file(plan, pointers);
    // This thread must give up its own writer count before waiting, or it would be waiting for
    // itself as well.
    plan.end_writing();
    plan.wait_for_writers(writer_wait_ms);
    kvn_fault_signals::end_process(pointers->signal);
}

// Creates the folder as well as naming it, which minidump_folder_path() alone does not do.
wxString get_minidump_folder() {
    const std::filesystem::path folder = minidump_folder_path();
    kvn_user_folders::create_private(folder);
    return wxString(folder.c_str(), *wxConvFileName);
}

wxFileName make_minidump_file_name() {
    prepare_process();
    crash_dump_plan().clock().refresh();
    const wxString folder = get_minidump_folder();
    // The stem comes from the same plan function as in write_dump_file(), so both kinds of file
    // are named alike.
    kvn_signal_safe_text stem;
    crash_dump_plan().append_file_stem(stem, kvn_local_time_stamp::now());
    return wxFileName(folder, wxString::FromUTF8(stem.c_str()), kvn_crash_dump_plan::extension);
}

bool write_minidump(int fd, const kvn_exception_pointers* pointers) {
    kvn_signal_safe_text report;
    report.append("KVN crash report\n");
    if (pointers) append_fault(report, *pointers);
    report.append("Process: ").append_decimal(kvn_process_identity::process_id());
    report.append("\nThread: ").append_decimal(kvn_process_identity::thread_id());
    report.append("\nBacktrace:\n");
    // The header goes out before the backtrace is attempted, so it is already in the file if
    // unwinding fails. Success needs both: the header written and a backtrace result above 0.
    if (!report.write_to(fd)) return false;
    return kvn_backtrace::write_to(fd) > 0;
}

void set_thread_name(const wxString&) {}

void provoke_crash() {
    // Both the pointer and the int are volatile: the compiler has to read the pointer anew and may
    // not drop the store as having no effect.
    volatile int* volatile target = nullptr;
    *target = 10;
}
