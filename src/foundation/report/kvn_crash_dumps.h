// Crash reports of hardware faults. A thread that installed the translator
// (the GUI thread at start-up, every worker thread as the first action of
// its body) has its faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// reported: each of the first /stability/ minidump_per_session_count_02
// (default 1; 0 or less: none) faults of a run writes a text report with
// the fault and a backtrace into the folder "minidumps" of the per-user
// local data folder, named "kvn_%05ld_%04ld_%s.dmp" from /stability/
// runcount, the dump's index in the run and the local time. The folder is
// private to the user (0700) and so are the reports (0600): they describe
// the process's memory.
//
// The process does not carry on after a fault: once the report is written
// (or when the limit allows none) it ends with the fault's signal, since a
// C++ exception cannot safely leave a signal handler. An SE_Exception is
// therefore never thrown by a fault on this system. Faults on threads
// without the translator take the system's normal course.
//
// The handler cannot reach the configuration store: start-up hands the
// settings over once with read_crash_dump_settings (until then the limit is
// 1 and the run number 0); a later change takes effect in the next run.
//
// Threads: install_se_translator on the thread it installs for; the other
// functions from any thread.
#pragma once
#include <wx/filename.h>
#include <wx/string.h>

#include "foundation/report/kvn_se_exception.h"
#include "platform/signals/kvn_fault_signals.h"

class kvn_config;

// Takes the dump limit and the run number from the store.
void read_crash_dump_settings(kvn_config& config);

// Makes write_crash_minidump the calling thread's translator; returns the
// thread's previous translator (nullptr when it had none).
se_translator_function install_se_translator();

// The translator: writes a report when the run's limit allows and ends the
// process with the fault's signal. Runs inside the signal handler.
[[noreturn]] void write_crash_minidump(unsigned int code, const kvn_exception_pointers* pointers);

// The report folder (local data folder + "/minidumps"), created with its
// missing parents (0700) when missing.
wxString get_minidump_folder();

// The next report's file: the report folder, "kvn_<run>_<index>_<time>"
// and the extension "dmp"; raises the run's dump index.
wxFileName make_minidump_file_name();

// Writes the report of a fault into the open file: its structured-exception
// code and name, the signal, the fault address, process and thread, and a
// backtrace with one frame per line ("module(symbol+offset) [address]";
// frames of the program itself are named only when it exports its symbols,
// else they carry the offset in the module). Async-signal-safe. True when
// the report and at least one frame were written.
bool write_minidump(int fd, const kvn_exception_pointers* pointers);

// Thread-naming hook that every worker thread calls after installing the
// translator; it has no effect: threads stay unnamed.
void set_thread_name(const wxString& name);

// Writes the value 10 through a null pointer, to try out the report path.
void provoke_crash();
