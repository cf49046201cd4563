/*
 * Gives tests a temporary home folder, a log target that records what it receives, and small
 * helpers for files, threads and XML. temp_home and log_recorder change process-wide state when
 * made and restore what they found when they go, so nested objects must end in reverse order. The
 * recorder's methods take one mutex around its list and its flush counter, and hand out copies, so
 * a caller's result does not change under it.
 */
#include "support/kvn_test_env.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <wx/thread.h>

namespace kvn_test {

namespace {
// The constructor saves these names and then sets each by hand; a variable added in one place must
// be added in the other, or it is not restored.
const char* const kHomeVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"};
}  // namespace

temp_home::temp_home() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvn_test_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    // Variables that were not set are remembered apart, because restoring them means removing
    // them: an empty value is not the same as none.
    for (const char* name : kHomeVariables) {
        if (const char* old = std::getenv(name))
            saved_.emplace_back(name, old);
        else
            unset_.emplace_back(name);
    }
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / ".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ / ".cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / ".local/share").c_str(), 1);
}

temp_home::~temp_home() {
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    for (const auto& name : unset_) unsetenv(name.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path temp_home::config_file() const { return root_ / ".config/KVN/config/config.xml"; }
std::filesystem::path temp_home::cache_folder() const { return root_ / ".cache/KVN"; }

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The toolkit keeps what worker threads log until the main thread flushes
// it: an earlier test's lines are handed to its own target before this one
// listens, and this one's are taken in before it stops listening.
log_recorder::log_recorder() {
    if (wxThread::IsMain()) wxLog::FlushActive();
    previous_ = wxLog::SetActiveTarget(this);
}

log_recorder::~log_recorder() {
    if (wxThread::IsMain()) wxLog::FlushActive();
    wxLog::SetActiveTarget(previous_);
}

void log_recorder::Flush() {
    // The base call may deliver a pending "repeated" record through DoLogRecord, which takes lock_
    // itself; holding the lock here already would deadlock.
    wxLog::Flush();
    std::lock_guard guard(lock_);
    ++flushes_;
}

void log_recorder::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) {
    std::lock_guard guard(lock_);
    // info.func can be null, and a std::string must not be built from a null pointer.
    records_.push_back({level, msg.utf8_string(), info.func ? info.func : ""});
}

std::vector<log_record> log_recorder::records() const {
    std::lock_guard guard(lock_);
    return records_;
}

int log_recorder::flushes() const {
    std::lock_guard guard(lock_);
    return flushes_;
}

void log_recorder::clear() {
    std::lock_guard guard(lock_);
    records_.clear();
    flushes_ = 0;
}

std::vector<std::string> log_recorder::texts(wxLogLevel level) const {
    std::lock_guard guard(lock_);
    std::vector<std::string> out;
    for (const auto& r : records_)
        if (r.level == level) out.push_back(r.text);
    return out;
}

std::size_t thread_count() {
    std::size_t count = 0;
    // Linux lists one entry per thread here, the calling one included, so the count is at least 1.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

std::string nested_xml(std::size_t depth) {
    std::string text;
    // Each level takes 3 bytes for "<a>" and 4 for "</a>": depth 2 gives "<a><a></a></a>", 14
    // bytes.
    text.reserve(depth * 7);
    for (std::size_t i = 0; i < depth; ++i) text += "<a>";
    for (std::size_t i = 0; i < depth; ++i) text += "</a>";
    return text;
}

}  // namespace kvn_test
