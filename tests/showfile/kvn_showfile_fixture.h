// Shared pieces of the show file tests: parts that write known bytes and
// record their loads, a show object over kvn_show_archive as the editor
// has it, a temporary folder of their own (TMPDIR) and a runner for the
// zip tools.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_filesaveable.h"
#include "foundation/report/kvn_report.h"
#include "showfile/kvn_show_archive.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

extern char** environ;

namespace kvn_showfile_test {

namespace fs = std::filesystem;

inline fs::path to_path(const wxFileName& file) { return fs::path(file.GetFullPath().utf8_string()); }
inline wxString to_wx(const fs::path& path) { return wxString::FromUTF8(path.string()); }

// The exit status and standard output of a program run without a shell.
struct tool_result {
    int status = -1;
    std::string output;
};

inline tool_result run_tool(const std::vector<std::string>& arguments) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    tool_result result;
    char buffer[4096];
    for (ssize_t count; (count = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, count);
    close(pipe_ends[0]);
    int status = 0;
    if (spawned && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A show part whose file is its bytes.
class fake_part : public kvn_filesaveable {
public:
    fake_part(kvn_config& config, const std::string& wildcard, std::string content)
        : kvn_filesaveable(config, kvn_app_context::current().modal_dialogs(), "fake_part", wildcard, "Select a Part"),
          bytes(std::move(content)) {}

    enum class save_mode { writes, fails, writes_nothing };
    enum class load_mode { reads, reports_error, throws };

    std::string bytes;
    save_mode saving = save_mode::writes;
    load_mode loading = load_mode::reads;
    std::vector<std::string> loaded;  // the bytes of every load
    std::vector<fs::path> saved_into, loaded_from;
    std::vector<unsigned> folder_modes;  // permission bits of the folder of every save and load
    // How often the part heard that a show load ended, and whether the undo
    // history was empty the last time.
    int show_loads_finished = 0;
    bool undo_history_empty_then = false;

    void show_load_finished() override {
        ++show_loads_finished;
        undo_history_empty_then = kvn_app_context::current().undo_history().undo_stack.empty();
    }

protected:
    bool save_file(wxFileName file) override {
        saved_into.push_back(to_path(saving_target()));
        record_folder_mode(saved_into.back());
        if (saving == save_mode::fails) return false;
        if (saving == save_mode::writes_nothing) return true;
        std::ofstream out(to_path(file), std::ios::binary);
        out << bytes;
        return static_cast<bool>(out);
    }
    bool load_file(wxFileName file) override {
        loaded_from.push_back(to_path(file));
        record_folder_mode(loaded_from.back());
        loaded.push_back(kvn_test::read_file(to_path(file)));
        if (loading == load_mode::throws) throw std::runtime_error("part exploded");
        if (loading == load_mode::reports_error) KVN_ERROR("T001: The fake part found a fault");
        return true;
    }

private:
    void record_folder_mode(const fs::path& file) {
        struct stat status {};
        if (stat(file.parent_path().c_str(), &status) == 0) folder_modes.push_back(status.st_mode & 0777);
    }
};

// The wildcards of the show parts, in the order the show stores them.
inline const std::vector<std::string>& part_wildcards() {
    static const std::vector<std::string> wildcards = {
        "*.kvs",          "*.kvnpreload",       "*.kvnplaylist", "*.kvnkeystone2",  "*.audioanalyzer", "*.dmxmappings",
        "*.midimappings", "*.keyboardmappings", "*.wiimappings", "*.timermappings", "*.tuiomappings"};
    return wildcards;
}

// The show object as the editor is one: its file operations are the archive's.
class show_document : public kvn_filesaveable {
public:
    show_document(std::vector<kvn_filesaveable*> show_parts, kvn_config& store)
        : kvn_filesaveable(store, kvn_app_context::current().modal_dialogs(), "test_show", "*.kvn", "Select a Show"),
          parts(std::move(show_parts)),
          config(store) {}

    std::vector<kvn_filesaveable*> parts;
    std::vector<wxFileName> base_paths;  // every base path set
    kvn_show_model* model = nullptr;     // what a load prepares
    kvn_config& config;                  // the settings store saved and loaded with the show

protected:
    bool save_file(wxFileName file) override {
        return kvn_show_archive::save(file, saving_target(), parts, setter(), config);
    }
    bool load_file(wxFileName file) override {
        return kvn_show_archive::load(file, parts, setter(), model, config, kvn_app_context::current().undo_history());
    }

private:
    kvn_show_archive::base_path_setter setter() {
        return [this](const wxFileName& folder) { base_paths.push_back(folder); };
    }
};

// A throw-away home with TMPDIR inside it, the configuration held, eleven
// parts with bytes of their own and a show object over them.
class ShowFixture : public ::testing::Test {
protected:
    kvn_test::temp_home home;
    kvn_test::scratch_config config;  // the store lives from one show to the next
    fs::path temp_folder;
    fs::path shows;
    std::vector<std::unique_ptr<fake_part>> parts;
    std::unique_ptr<show_document> show;

    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "no display (run under xvfb-run)";
        reset_error_session();
        temp_folder = home.root() / "tmp";
        shows = home.root() / "shows";
        fs::create_directories(temp_folder);
        fs::create_directories(shows);
        if (const char* old = std::getenv("TMPDIR")) old_tmpdir_ = old;
        setenv("TMPDIR", temp_folder.c_str(), 1);
        std::vector<kvn_filesaveable*> pointers;
        for (const std::string& wildcard : part_wildcards()) {
            // Bytes that compress, with the part's name in them.
            std::string content;
            for (int i = 0; i < 200; ++i) content += wildcard + " line " + std::to_string(i) + "\n";
            parts.push_back(std::make_unique<fake_part>(*config, wildcard, content));
            pointers.push_back(parts.back().get());
        }
        show = std::make_unique<show_document>(pointers, *config);
    }
    void TearDown() override {
        if (old_tmpdir_)
            setenv("TMPDIR", old_tmpdir_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    static std::string entry_of(const std::string& wildcard) { return "kvn_saved" + wildcard.substr(1); }

    bool save(const fs::path& path) { return show->save_to_path(to_wx(path)); }
    bool load(const fs::path& path) { return show->load_from(to_wx(path)); }

    std::size_t load_count() const {
        std::size_t count = 0;
        for (const auto& part : parts) count += part->loaded.size();
        return count;
    }
    bool temp_folder_is_empty() const { return fs::is_empty(temp_folder); }

private:
    std::optional<std::string> old_tmpdir_;
};

}  // namespace kvn_showfile_test
