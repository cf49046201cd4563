/*
 * Routes errors and notes to the toolkit's log. An error gets its prefix and then, under one
 * recursive lock, takes one of three paths: logged directly while the splash is shown or popups
 * are suppressed, logged as a note in the quiet modes, or passed through the guard that counts
 * repeats and session errors. The settings are atomics that the bound store feeds; the repeat
 * record lives in that store, with a copy in memory.
 */
#include "foundation/report/kvn_report.h"

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

#include <wx/log.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/system/kvn_shell_state.h"

namespace {

// One lock serialises every report: the read-compare-write of the repeat
// record, the bound store and the set of texts already logged once. Recursive, because a log
// target may itself report.
std::recursive_mutex& reporter_lock() {
    // A function-local static is constructed on first use, so a report made during static
    // initialisation finds a working lock.
    static std::recursive_mutex lock;
    return lock;
}

std::atomic<bool> error_popups_suppressed{false};
int session_error_count = 0;  // guarded by reporter_lock

// The settings, bound to the store by bind_report_settings.
std::atomic<bool> kiosk_mode{kvn_settings::windows_misc_kiosk_mode.fallback};
std::atomic<bool> fixture_mode{kvn_settings::io_translate_active_to_fixture_mode.fallback};
std::atomic<int> session_error_count_max{kvn_settings::stability_session_error_count_max.fallback};
std::atomic<bool> open_error_message_boxes{kvn_settings::stability_open_error_message_boxes.fallback};

// The store that keeps the repeat record, while one is bound.
kvn_config* record_store = nullptr;  // guarded by reporter_lock

kvn_error_repeat_record& memory_record() {  // guarded by reporter_lock
    static kvn_error_repeat_record record{std::string(kvn_settings::stability_lasterror.fallback), 0};
    return record;
}

kvn_error_repeat_record read_record() {  // under reporter_lock
    if (!record_store) return memory_record();
    return {record_store->get(kvn_settings::stability_lasterror),
            record_store->get(kvn_settings::stability_lasterrcount)};
}

// The memory copy is updated even while a store is bound, so that after unbinding the guard
// carries on from the latest record.
void write_record(const kvn_error_repeat_record& record) {  // under reporter_lock
    memory_record() = record;
    if (!record_store) return;
    record_store->set(kvn_settings::stability_lasterror, record.text);
    record_store->set(kvn_settings::stability_lasterrcount, record.repeats);
}

std::set<wxString>& log_once_texts() {
    static std::set<wxString> texts;
    return texts;
}

// The function name is supplied by the caller, but file and line are those of this helper, not of
// the place that reported.
void log_record(wxLogLevel level, const wxString& text, const char* function) {
    if (!wxLog::IsLevelEnabled(level, wxLOG_COMPONENT)) return;
    wxLogger(level, __FILE__, __LINE__, function, wxLOG_COMPONENT).Log("%s", text);
}

bool quiet_mode() { return kiosk_mode.load() || fixture_mode.load(); }

// The guarded path: repeats of one text and the session limit.
void report_guarded(const wxString& prefixed) {
    const int max = session_error_count_max.load();
    const kvn_error_repeat_record record = read_record();
    const std::string text = prefixed.utf8_string();
    // A different text restarts the count at 0. The same text counts up and stays at INT_MAX,
    // since one more would overflow the int.
    const int repeats = text == record.text ? (record.repeats == INT_MAX ? record.repeats : record.repeats + 1) : 0;

    // Five occurrences in a row are logged (repeats 0 to 4), the fifth with the note added. From
    // the sixth on, the text is neither logged nor counted towards the session limit.
    if (repeats < 5) {
        wxString shown = prefixed;
        if (repeats == 4) shown += " (last message repeated more than 4 times)";
        // With a maximum of 3, the first three errors are logged as they are (count 0 to 2), the
        // fourth carries the stop notice (count 3), and later ones find the count at 4 and log
        // nothing. A maximum of 0 puts the notice on the first error; a negative one logs none.
        if (session_error_count < max) {
            log_record(wxLOG_Error, shown, "KVN_ERROR");
        } else if (session_error_count == max) {
            log_record(
                wxLOG_Error,
                wxString::Format("%s / reported max. session errors ( %d ) errors, stop reporting in this session",
                                 shown, max),
                "KVN_ERROR");
        }
        // The count must go one past the maximum, or the stop notice would appear with every
        // further error.
        if (session_error_count <= max) ++session_error_count;  // stays put once reporting stopped
        wxLog::FlushActive();
    }
    // Recorded even when nothing was logged, so a run of repeats keeps counting and the next
    // different text is recognised as new.
    write_record({text, repeats});
}

}  // namespace

// A text that already has the prefix is left as it is, so "disk full" and "Error:disk full" count
// as the same text in the repeat guard.
void KVN_ERROR(const wxString& text) {
    const wxString prefixed = text.StartsWith("Error:") ? text : "Error:" + text;
    std::lock_guard guard(reporter_lock());
    // Neither this path nor the quiet one touches the repeat record or the session count: errors
    // logged here do not interrupt a run of repeats or use up the limit.
    if (kvn_shell::is_splash_shown() || error_popups_suppressed.load()) {
        log_record(wxLOG_Error, prefixed, "KVN_ERROR");
    } else if (quiet_mode()) {
        KVN_INFO(prefixed);
    } else {
        report_guarded(prefixed);
    }
}

void KVN_ERROR(const std::string& utf8) { KVN_ERROR(wxString::FromUTF8(utf8)); }
// A null pointer is taken as the empty text, which leaves a bare "Error:".
void KVN_ERROR(const char* utf8) { KVN_ERROR(wxString::FromUTF8(utf8 ? utf8 : "")); }

void report_peer_error(const std::string& utf8) {
    log_record(wxLOG_Error, "Error:" + wxString::FromUTF8(utf8), "KVN_ERROR");
}

void KVN_INFO(wxString text) { log_record(wxLOG_Message, text, "KVN_INFO"); }
void KVN_INFO(const std::string& utf8) { KVN_INFO(wxString::FromUTF8(utf8)); }
void KVN_INFO(const char* utf8) { KVN_INFO(wxString::FromUTF8(utf8 ? utf8 : "")); }

void log_info_once(const wxString& text) {
    std::lock_guard guard(reporter_lock());
    // The text is remembered before the log level is checked, so a note dropped because of its
    // level does not appear later either.
    if (!log_once_texts().insert(text).second) return;
    KVN_INFO(text);
}

void log_info_once(const std::string& utf8) { log_info_once(wxString::FromUTF8(utf8)); }
void log_info_once(const char* utf8) { log_info_once(wxString::FromUTF8(utf8 ? utf8 : "")); }

void suppress_error_popups() { error_popups_suppressed.store(true); }
void allow_error_popups() { error_popups_suppressed.store(false); }

void reset_error_session() {
    std::lock_guard guard(reporter_lock());
    session_error_count = 0;
    // Goes through write_record, so a bound store's record is reset along with the copy in memory.
    write_record({std::string(kvn_settings::stability_lasterror.fallback), 0});
}

void bind_report_settings(kvn_config& config) {
    config.bind(kvn_settings::windows_misc_kiosk_mode, &kiosk_mode);
    config.bind(kvn_settings::io_translate_active_to_fixture_mode, &fixture_mode);
    config.bind(kvn_settings::stability_session_error_count_max, &session_error_count_max);
    config.bind(kvn_settings::stability_open_error_message_boxes, &open_error_message_boxes);
    // Only the store pointer and the record need the lock; the settings bound above are atomics.
    std::lock_guard guard(reporter_lock());
    record_store = &config;
}

void unbind_report_settings(const kvn_config& config) {
    std::lock_guard guard(reporter_lock());
    // Compares addresses, so a late call for an earlier store does not detach the one bound since.
    if (record_store == &config) record_store = nullptr;
}

bool message_boxes_on() { return open_error_message_boxes.load(); }

kvn_error_repeat_record error_repeat_record() {
    std::lock_guard guard(reporter_lock());
    return read_record();
}

void forget_logged_once_texts() {
    std::lock_guard guard(reporter_lock());
    log_once_texts().clear();
}

int debug_printf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // The size includes the terminating zero, so at most 1023 characters are written.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::fputs(buffer, stderr);
    return 0;
}
