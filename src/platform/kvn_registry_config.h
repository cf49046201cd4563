// The registry configuration of vendor "orvanetic", application "KVNBase":
// the small per-user store that the program and its virtual camera share
// (capture size and rate, the camera's device registration). On this system
// it is a toolkit configuration file with the same key paths
// ("/media/virtual/width" ...):
//   per user:     $XDG_CONFIG_HOME/orvanetic/KVNBase.conf (written)
//   machine-wide: /etc/orvanetic/KVNBase.conf              (looked at after the
//                                                          user's file)
// The machine-wide file is written only through a store opened for it
// (scope::machine: the camera filter's machine registration, run as root).
// KVN_MACHINE_CONFIG_DIR, when set, stands for /etc (packaging and tests).
// A file that does not parse line by line (a group header, "key=value", a
// comment or a blank line) is not used at all: the store is then unreadable,
// holds nothing and writes nothing, so a damaged file is never rewritten.
//
// Threads: one object per thread; the file is replaced atomically on save.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class wxConfigBase;
class wxFileConfig;

class kvn_registry_config {
public:
    static constexpr std::string_view vendor = "orvanetic";
    static constexpr std::string_view application = "KVNBase";

    static std::filesystem::path user_file();
    static std::filesystem::path machine_file();

    enum class scope { user, machine };

    // Opens the store: reads both files when they exist.
    kvn_registry_config();
    // scope::machine: a store of the machine-wide file alone, which save()
    // writes (the user's file is neither read nor written).
    explicit kvn_registry_config(scope written);
    ~kvn_registry_config();
    kvn_registry_config(const kvn_registry_config&) = delete;
    kvn_registry_config& operator=(const kvn_registry_config&) = delete;

    // False when a file did not parse; problem() tells which and where.
    bool readable() const { return store_ != nullptr; }
    const std::string& problem() const { return problem_; }

    // The values (nullptr when unreadable). Changes stay in memory until save().
    wxConfigBase* store();

    // Creates the written file's folder (the user's private to the user)
    // and replaces that file with the changed values. False when unreadable
    // or when the folder or the file cannot be written.
    bool save();

    // The number of the first line of a configuration text that is neither
    // blank, a comment, a group header nor "key=value"; 0 when all are.
    static int first_malformed_line(std::string_view text);

private:
    bool check_file(const std::filesystem::path& file);

    std::unique_ptr<wxFileConfig> store_;
    std::string problem_;
    scope written_ = scope::user;
};
