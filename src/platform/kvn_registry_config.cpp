/*
 * Opens a configuration store only after each file it would read has passed a line check, and
 * writes it only on request. When a check fails, the constructor returns before the store is made,
 * which leaves the pointer null and the reason in the problem text; saving then refuses. User
 * scope lays the user's file over the machine-wide one, while machine scope works on the latter
 * alone.
 */
#include "platform/kvn_registry_config.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <wx/fileconf.h>
#include <wx/log.h>

#include "platform/kvn_user_folders.h"

namespace fs = std::filesystem;

namespace {

// Text of nothing but blanks gives an empty view, since substr would throw on npos. Counting '\r'
// as a blank lets the empty lines of a file with CRLF line ends pass.
std::string_view trim_left(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

bool is_well_formed_line(std::string_view line) {
    line = trim_left(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') return true;
    if (line[0] == '[') {
        // A group header; a backslash escapes the next character of the name.
        for (std::size_t at = 1; at < line.size(); ++at) {
            // In "[a\]b]" the backslash skips the first ']', so the header ends at the second one.
            // A header whose only ']' is escaped never ends and is refused.
            if (line[at] == '\\') {
                ++at;
            } else if (line[at] == ']') {
                const auto rest = trim_left(line.substr(at + 1));
                // The first test refuses the empty group "[]"; behind the bracket only blanks or a
                // comment may follow.
                return at > 1 && (rest.empty() || rest[0] == ';' || rest[0] == '#');
            }
        }
        return false;
    }
    // "key=value": the line starts with a blank-free character, so a '='
    // after the first character leaves a key that is not empty.
    const auto equals = line.find('=');
    return equals != std::string_view::npos && equals > 0;
}

std::string cannot_read(const fs::path& file, const std::string& reason) {
    return "C005: Cannot read the configuration file " + file.string() + " (" + reason + ")";
}

}  // namespace

fs::path kvn_registry_config::user_file() {
    return kvn_user_folders::config_home() / vendor / (std::string(application) + ".conf");
}

fs::path kvn_registry_config::machine_file() {
    const char* folder = std::getenv("KVN_MACHINE_CONFIG_DIR");
    // A variable that is set but empty falls back to /etc too.
    const fs::path root = folder && *folder ? fs::path(folder) : fs::path("/etc");
    return root / vendor / (std::string(application) + ".conf");
}

kvn_registry_config::kvn_registry_config() : kvn_registry_config(scope::user) {}

kvn_registry_config::kvn_registry_config(scope written) : written_(written) {
    if (written == scope::user) {
        // The first failed check ends the construction, so the problem text names a single file. A
        // damaged machine-wide file therefore makes the user's store unreadable as well, even when
        // the user's own file is well formed.
        if (!check_file(user_file()) || !check_file(machine_file())) return;
        store_ = std::make_unique<wxFileConfig>(wxString(std::string(application)), wxString(std::string(vendor)),
                                                wxString(user_file().string()), wxString(machine_file().string()),
                                                wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
    } else {
        if (!check_file(machine_file())) return;
        store_ = std::make_unique<wxFileConfig>(wxString(std::string(application)), wxString(std::string(vendor)),
                                                wxString(machine_file().string()), wxString(), wxCONFIG_USE_LOCAL_FILE);
        // Every user's programs read the machine's file.
        store_->SetUmask(022);
    }
    // Only save() writes.
    store_->DisableAutoSave();
}

kvn_registry_config::~kvn_registry_config() = default;

wxConfigBase* kvn_registry_config::store() { return store_.get(); }

bool kvn_registry_config::save() {
    if (!store_) return false;
    if (written_ == scope::user) {
        if (!kvn_user_folders::create_private(user_file().parent_path())) return false;
    } else {
        std::error_code ec;
        // A folder that already exists is no error here: ec stays clear and the save goes on.
        fs::create_directories(machine_file().parent_path(), ec);
        if (ec) return false;
    }
    // The caller reports a failed write from the answer.
    wxLogNull quiet;
    return store_->Flush();
}

int kvn_registry_config::first_malformed_line(std::string_view text) {
    // Lines count from 1, which leaves 0 free to mean that all passed. For "[a]", "x=1" and "foo"
    // on three lines the answer is 3, because "foo" has no '='.
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        ++number;
        auto end = text.find('\n', start);
        // The last line may lack its newline; it then runs to the end of the text, and the next
        // start lies beyond the size, which ends the loop.
        if (end == std::string_view::npos) end = text.size();
        if (!is_well_formed_line(text.substr(start, end - start))) return number;
        start = end + 1;
    }
    return 0;
}

bool kvn_registry_config::check_file(const fs::path& file) {
    std::error_code ec;
    // A file that does not exist is no problem: the store just gets no values from it.
    if (!fs::exists(file, ec)) return true;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem_ = cannot_read(file, "cannot be opened");
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (const int line = first_malformed_line(text)) {
        problem_ = cannot_read(file, "line " + std::to_string(line) + " is not a group, key or comment");
        return false;
    }
    return true;
}
