// OSC messages to the editor: "load_keystonefile" (any letter case) loads
// only an existing regular keystone file, never asks with a file dialog and
// always counts as handled; every other message selects a tab.
#include <gtest/gtest.h>

#include <lo/lo.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "foundation/files/kvn_filesaveable.h"
#include "kvn_editor_test_fixture.h"
#include "showfile/kvn_show_parts.h"
#include "support/kvn_scoped_install.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_lo_osc_fakes.h"

namespace {

namespace fs = std::filesystem;

// The keystone editor's file part in the editor's show parts: records what
// it is asked to load.
class fake_keystone_file : public kvn_filesaveable {
public:
    fake_keystone_file(kvn_config& config, kvn_show_parts& parts)
        : kvn_filesaveable(config, kvn_app_context::current().modal_dialogs(), "editoraddr_keystone", "*.kvnkeystone2",
                           "Select a keystone file"),
          parts_(parts) {
        // The part is entered by its own address in parts held by the editor, so this object must
        // be destroyed while the editor still exists; the destructor takes the same address out
        // again.
        parts_.install(kvn_show_part::keystone, this);
    }
    ~fake_keystone_file() override { parts_.remove(kvn_show_part::keystone, this); }

    std::vector<std::string> loads;

protected:
    // Reports success without opening the file, so whether a load happens depends only on the
    // checks the editor makes beforehand. The full path is kept in UTF-8 because the tests compare
    // it with the path they sent.
    bool load_file(wxFileName file) override {
        loads.push_back(file.GetFullPath().utf8_string());
        return true;
    }

private:
    kvn_show_parts& parts_;
};

class EditorOsc : public kvn_test::editor_test {
protected:
    void SetUp() override {
        editor_test::SetUp();
        folder = home.root() / "keystones";
        // This one call makes both "keystones" and, inside it, a directory whose name has the
        // keystone ending. That separates the check for a regular file from the check of the name.
        fs::create_directories(folder / "folder.kvnkeystone2");
        // One file that may be loaded and three that differ from it in one way each: the ending in
        // capitals, another ending, and the right ending followed by more text.
        for (const char* name : {"wall.kvnkeystone2", "dome.KVNKEYSTONE2", "notes.txt", "wall.kvnkeystone2.bak"}) {
            kvn_test::write_file(folder / name, "<keystone/>");
        }
        // Built after the base set-up because it enters itself in the editor's show parts. The
        // fake dialogs are already installed by then, as members are constructed before SetUp
        // runs.
        keystone = std::make_unique<fake_keystone_file>(clip_services.config(), editor->show_parts());
    }
    void TearDown() override {
        // Must come before the base tear-down, since the destructor still reaches into the
        // editor's show parts.
        keystone.reset();
        editor_test::TearDown();
    }

    std::string path_of(const char* name) const { return (folder / name).string(); }

    // The message ("/kvn/editor", optional id string, the words) to the
    // editor, as the OSC dispatch hands it over.
    bool send(const std::vector<std::string>& words, const std::string& id = "") {
        // The id goes in front of the words as an argument and is also passed on separately. With
        // id "17" the message holds "17", "load_keystonefile" and the path, so the editor has to
        // look for the command behind the id.
        const kvn_test::lo_received_message message("/kvn/editor", [&](lo_message m) {
            if (!id.empty()) lo_message_add_string(m, id.c_str());
            for (const std::string& word : words) lo_message_add_string(m, word.c_str());
        });
        return editor->receive_osc(message, id);
    }

    std::size_t refusals(const std::string& path) const {
        // The path closes the message, so a request without a path is looked up as the same text
        // with nothing after "file: ".
        return errors(
            "Error:LS010: Refused to load keystone file by remote request, not a regular .kvnkeystone2 "
            "file: " +
            path);
    }

    fs::path folder;
    // Declared before dialogs_installed, so that it is destroyed after the installation that
    // refers to it has ended.
    kvn_test::fake_modal_dialogs dialogs;
    kvn_scoped_install<kvn_modal_dialogs> dialogs_installed{dialogs};
    std::unique_ptr<fake_keystone_file> keystone;
};

TEST_F(EditorOsc, OnlyExistingRegularKeystoneFilesAreLoaded) {
    const struct {
        const char* word;
        std::string path;
        bool loaded;
    } rows[] = {
        {"load_keystonefile", path_of("wall.kvnkeystone2"), true},
        {"LOAD_KEYSTONEFILE", path_of("wall.kvnkeystone2"), true},
        // Endings count letter for letter, as a show file's ".kvn" does.
        {"load_keystonefile", path_of("dome.KVNKEYSTONE2"), false},
        {"Load_KeystoneFile", path_of("wall.kvnkeystone2"), true},
        {"load_keystonefile", path_of("notes.txt"), false},
        {"load_keystonefile", path_of("wall.kvnkeystone2.bak"), false},
        {"load_keystonefile", path_of("folder.kvnkeystone2"), false},
        {"load_keystonefile", path_of("missing.kvnkeystone2"), false},
        {"load_keystonefile", "", false},
    };
    for (const auto& row : rows) {
        // Loads, log and error session start afresh for each row, as the checks below count
        // exactly one or none and wall.kvnkeystone2 occurs in several rows.
        keystone->loads.clear();
        log.clear();
        reset_error_session();
        EXPECT_TRUE(send({row.word, row.path})) << row.path;
        // Each row has one of two outcomes: wall.kvnkeystone2 gives one load, no refusal and a
        // note in the log; notes.txt gives no load, one refusal and no note.
        EXPECT_EQ(keystone->loads, row.loaded ? std::vector<std::string>{row.path} : std::vector<std::string>{})
            << row.path;
        EXPECT_EQ(refusals(row.path), row.loaded ? 0u : 1u) << row.path;
        const std::vector<std::string> notes = log.texts(wxLOG_Message);
        const bool noted = std::find(notes.begin(), notes.end(),
                                     "Loading keystone file by remote request: " + row.path) != notes.end();
        EXPECT_EQ(noted, row.loaded) << row.path;
    }
    EXPECT_TRUE(dialogs.requests().empty()) << "a remote request never opens a file dialog";
}

TEST_F(EditorOsc, PathMissingOrBehindAnIdentifier) {
    // A message that ends after the command is refused just like one with an empty path, and still
    // counts as handled.
    EXPECT_TRUE(send({"load_keystonefile"}));
    EXPECT_EQ(refusals(""), 1u);
    const std::string wall = path_of("wall.kvnkeystone2");
    EXPECT_TRUE(send({"load_keystonefile", wall}, "17"));
    EXPECT_EQ(keystone->loads, std::vector<std::string>{wall});
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(EditorOsc, WithoutAKeystoneEditorTheLoadIsReported) {
    // Takes the keystone part out of the show parts while the editor lives on. The path sent is a
    // valid one, so the error can only be about the absent part.
    keystone.reset();
    const std::string wall = path_of("wall.kvnkeystone2");
    EXPECT_TRUE(send({"load_keystonefile", wall}));
    EXPECT_EQ(errors("Error:LS011: Cannot load keystone file by remote request, there is no keystone editor: " + wall),
              1u);
}

TEST_F(EditorOsc, OtherMessagesSelectATab) {
    // Built by hand because send() adds nothing but strings, while a tab is chosen by a number; 3
    // is the keystone tab.
    const kvn_test::lo_received_message tab("/kvn/editor", [](lo_message m) { lo_message_add_int32(m, 3); });
    EXPECT_TRUE(editor->receive_osc(tab, ""));
    EXPECT_EQ(editor->get_current_tab(), kvn_editor::keystone);
    // An unknown word is not handled, even with a loadable path behind it, and the tab chosen by
    // the message before stays.
    EXPECT_FALSE(send({"load_showfile", path_of("wall.kvnkeystone2")}));
    EXPECT_EQ(editor->get_current_tab(), kvn_editor::keystone);
    EXPECT_TRUE(keystone->loads.empty());
}

}  // namespace
