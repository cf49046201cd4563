// Shared helpers of the test binaries.
#pragma once
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <wx/log.h>

namespace kvn_test {

// Points HOME and the XDG folders at a fresh temporary folder for the life of
// the object and restores the previous values afterwards.
class temp_home {
public:
    temp_home();
    ~temp_home();
    temp_home(const temp_home&) = delete;
    temp_home& operator=(const temp_home&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path config_file() const;   // where config.xml lives
    std::filesystem::path cache_folder() const;  // the local data folder

private:
    std::filesystem::path root_;
    std::vector<std::pair<std::string, std::string>> saved_;
    std::vector<std::string> unset_;
};

// The test rig owns the toolkit: this starts it with its GTK front end once
// per process (needs a display: tests run under Xvfb) and it stays up until
// the process ends. Returns false when no display is there. Tests never
// start or end the toolkit themselves (no wxInitializer, wxEntryStart or
// wxEntryCleanup): one that ended it would leave every later test of the
// binary without an application.
bool require_gui();

// False when the toolkit that require_gui started is gone or replaced.
bool toolkit_is_intact();

// Reads a whole file as bytes ("" when missing).
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// depth elements "<a>" nested in one another, each closed.
std::string nested_xml(std::size_t depth);

// The threads of this process now.
std::size_t thread_count();

// One log record as the toolkit delivered it.
struct log_record {
    wxLogLevel level;
    std::string text;  // UTF-8
    std::string func;  // reporting function
};

// Collects every log record while alive; the previous target is restored
// afterwards. Flushes of the log count as flushes.
class log_recorder : public wxLog {
public:
    log_recorder();
    ~log_recorder() override;
    std::vector<log_record> records() const;
    std::vector<std::string> texts(wxLogLevel level) const;
    int flushes() const;
    void clear();
    void Flush() override;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    mutable std::mutex lock_;  // records may arrive from any thread
    wxLog* previous_ = nullptr;
    std::vector<log_record> records_;
    int flushes_ = 0;
};

}  // namespace kvn_test
