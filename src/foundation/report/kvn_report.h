// Error and message reporting through the toolkit's log.
//
// KVN_ERROR   errors the operator must see: "Error:" prefix, a repeat guard,
//             a per-session limit, quiet modes, and an immediate flush of
//             the log.
// KVN_INFO    notes and warnings for the log only.
// log_info_once  a note logged only the first time its exact text is seen.
//
// User messages carry a code: family letters, three digits, a colon, the
// text ("S013: Cannot set screen saver"). Texts are logged as they stand,
// never used as format strings. All functions may be called from any thread.
#pragma once
#include <string>

#include <wx/string.h>

class kvn_config;

// The time stamp of every log line (the window's text and standard error),
// a wxLog::SetTimestamp format: "13:05:42: ".
inline constexpr const char* kvn_log_time_stamp_format = "%H:%M:%S";

void KVN_ERROR(const wxString& text);
void KVN_ERROR(const std::string& utf8);
void KVN_ERROR(const char* utf8);

// An error caused by a remote peer (an address that names nothing, a command
// a widget declines): logged at the error level with the "Error:" prefix,
// but outside the repeat guard and the session limit, and without a flush.
void report_peer_error(const std::string& utf8);

void KVN_INFO(wxString text);
void KVN_INFO(const std::string& utf8);
void KVN_INFO(const char* utf8);

void log_info_once(const wxString& text);
void log_info_once(const std::string& utf8);
void log_info_once(const char* utf8);

// While suppressed (a show loads), errors are logged without the repeat
// guard and without flushing. A plain flag, not a nesting count.
void suppress_error_popups();
void allow_error_popups();

// Starts a new error session: the session count goes back to 0 and the
// repeat record to "noerror", 0, as at the start of the program. The program
// never calls it; a test process runs several sessions with it.
void reset_error_session();

// The reporter's settings are variables of its own, since it runs on any
// thread and reaches no store: the quiet modes (/windows/misc/ kiosk_mode,
// /io/ translate_active_to_fixture_mode), /stability/
// session_error_count_max and /stability/ open_error_message_boxes. Bound
// here, they take the store's values now and follow every later set until
// the store goes; unbound, they keep their last values (at first the
// settings' defaults). The bound store also keeps the repeat record
// (/stability/ lasterror and lasterrcount); while none is bound, the reporter
// keeps it in memory. The store must stay until unbind_report_settings lets
// go of it.
void bind_report_settings(kvn_config& config);
// Lets go of config if it is the store bound; the repeat record stays in
// memory from then on.
void unbind_report_settings(const kvn_config& config);

// Whether message boxes are switched on (/stability/ open_error_message_boxes).
bool message_boxes_on();

// The repeat guard's record (the bound store's, else the one in memory): the last text that went through the guard
// ("noerror" at first) and how many times in a row it has repeated (0 for
// the first occurrence).
struct kvn_error_repeat_record {
    std::string text;
    int repeats = 0;
};
kvn_error_repeat_record error_repeat_record();

// Forgets the texts that log_info_once has logged, as at the start of the
// program. For tests.
void forget_logged_once_texts();

// printf-style text to standard error (the debugger output of this
// platform); output beyond 1024 bytes is cut. Returns 0.
int debug_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
