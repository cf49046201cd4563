#include "foundation/report/kvn_report.h"

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

#include <wx/log.h>

#include "foundation/config/kvn_config.h"
#include "foundation/system/kvn_shell_state.h"

namespace {

// One lock serialises every report: the read-compare-write of the repeat
// record in the store and the set of texts already logged once. Recursive,
// because a log target may itself report.
std::recursive_mutex& reporter_lock() {
    static std::recursive_mutex lock;
    return lock;
}

std::atomic<bool> error_popups_suppressed{false};
int session_error_count = 0;  // guarded by reporter_lock

std::set<wxString>& log_once_texts() {
    static std::set<wxString> texts;
    return texts;
}

void log_record(wxLogLevel level, const wxString& text, const char* function) {
    if (!wxLog::IsLevelEnabled(level, wxLOG_COMPONENT)) return;
    wxLogger(level, __FILE__, __LINE__, function, wxLOG_COMPONENT).Log("%s", text);
}

bool quiet_mode(kvn_config& config) {
    return config.get(kvn_settings::windows_misc_kiosk_mode) ||
           config.get(kvn_settings::io_translate_active_to_fixture_mode);
}

// The guarded path: repeats of one text and the session limit.
void report_guarded(kvn_config& config, const wxString& prefixed) {
    const int max = config.get(kvn_settings::stability_session_error_count_max);
    const std::string last = config.get(kvn_settings::stability_lasterror);
    const int count = config.get(kvn_settings::stability_lasterrcount);
    const std::string text = prefixed.utf8_string();
    const int repeats = text == last ? (count == INT_MAX ? count : count + 1) : 0;

    if (repeats < 5) {
        wxString shown = prefixed;
        if (repeats == 4) shown += " (last message repeated more than 4 times)";
        if (session_error_count < max) {
            log_record(wxLOG_Error, shown, "KVN_ERROR");
        } else if (session_error_count == max) {
            log_record(
                wxLOG_Error,
                wxString::Format("%s / reported max. session errors ( %d ) errors, stop reporting in this session",
                                 shown, max),
                "KVN_ERROR");
        }
        if (session_error_count <= max) ++session_error_count;  // stays put once reporting stopped
        wxLog::FlushActive();
    }
    config.set(kvn_settings::stability_lasterror, text);
    config.set(kvn_settings::stability_lasterrcount, repeats);
}

}  // namespace

void KVN_ERROR(const wxString& text) {
    const wxString prefixed = text.StartsWith("Error:") ? text : "Error:" + text;
    std::lock_guard guard(reporter_lock());
    kvn_config_ref config;
    if (kvn_shell::is_splash_shown() || error_popups_suppressed.load()) {
        log_record(wxLOG_Error, prefixed, "KVN_ERROR");
    } else if (quiet_mode(*config)) {
        KVN_INFO(prefixed);
    } else {
        report_guarded(*config, prefixed);
    }
}

void KVN_ERROR(const std::string& utf8) { KVN_ERROR(wxString::FromUTF8(utf8)); }
void KVN_ERROR(const char* utf8) { KVN_ERROR(wxString::FromUTF8(utf8 ? utf8 : "")); }

void report_peer_error(const std::string& utf8) {
    log_record(wxLOG_Error, "Error:" + wxString::FromUTF8(utf8), "KVN_ERROR");
}

void KVN_INFO(wxString text) { log_record(wxLOG_Message, text, "KVN_INFO"); }
void KVN_INFO(const std::string& utf8) { KVN_INFO(wxString::FromUTF8(utf8)); }
void KVN_INFO(const char* utf8) { KVN_INFO(wxString::FromUTF8(utf8 ? utf8 : "")); }

void log_info_once(const wxString& text) {
    std::lock_guard guard(reporter_lock());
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
}

void forget_logged_once_texts() {
    std::lock_guard guard(reporter_lock());
    log_once_texts().clear();
}

int debug_printf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::fputs(buffer, stderr);
    return 0;
}
