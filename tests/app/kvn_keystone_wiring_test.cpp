// The keystone editor in the application: the editor makes it for its
// Keystone tab, the show's keystone part and the "/kvn/keystone" addresses
// and takes it back when it goes; keystone files named by remote request
// reach it only through the editor's check.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/composition/kvn_composition.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_editor_fixture.h"
#include "keystone/kvn_keystone2.h"
#include "showfile/kvn_show_parts.h"
#include "support/kvn_test_env.h"

namespace {

class keystone_wiring_test : public kvn_editor_test::editor_test {
protected:
    void SetUp() override {
        editor_test::SetUp();
        if (HasFatalFailure()) return;
        editor = std::make_unique<kvn_editor>(default_clip_services, composition.editor_shell(), layout_memory);
    }
    void TearDown() override {
        editor.reset();
        editor_test::TearDown();
    }

    static std::size_t warp_elements(const kvn_keystone2& keystone) {
        std::size_t count = 0;
        for (const kvn_wptr<kvn_keystone2element>& element : keystone.elements())
            count += element.target() && element.target()->get_type() == kvn_keystone2element::type_plain;
        return count;
    }
    static int logged(const kvn_test::log_recorder& log, const std::string& part) {
        int count = 0;
        for (const kvn_test::log_record& record : log.records()) count += record.text.find(part) != std::string::npos;
        return count;
    }

    kvn_composition composition;
    std::unique_ptr<kvn_editor> editor;
};

TEST_F(keystone_wiring_test, EditorMakesTheKeystoneEditorForItsTabShowPartAndAddressesAndTakesItBack) {
    kvn_keystone2* keystone = composition.keystone_wiring().keystone();
    ASSERT_NE(keystone, nullptr);
    EXPECT_NE(editor->get_tab_content(kvn_editor::keystone), nullptr);
    EXPECT_EQ(editor->show_parts().get(kvn_show_part::keystone), static_cast<kvn_filesaveable*>(keystone));
    EXPECT_EQ(registry->resolve_address("/kvn/keystone").target(), static_cast<kvn_widget*>(keystone));

    editor->select_tab(kvn_editor::keystone);
    EXPECT_TRUE(keystone->kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>::has_exclusive())
        << "the Keystone tab takes the keys";
    editor->select_tab(kvn_editor::set);
    EXPECT_FALSE(keystone->kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>::has_exclusive())
        << "leaving the tab ends exclusive delivery";

    kvn_show_parts& parts = editor->show_parts();
    editor->shell().destroy_keystone(*editor);
    EXPECT_EQ(composition.keystone_wiring().keystone(), nullptr);
    EXPECT_EQ(parts.get(kvn_show_part::keystone), nullptr);
    EXPECT_EQ(editor->get_tab_content(kvn_editor::keystone), nullptr);
    EXPECT_FALSE(registry->resolve_address("/kvn/keystone"));
}

TEST_F(keystone_wiring_test, RemoteKeystoneLoadsGoThroughTheEditorsCheck) {
    kvn_keystone2* keystone = composition.keystone_wiring().keystone();
    ASSERT_NE(keystone, nullptr);
    keystone->create_grid(2, 2, false, false);
    const std::filesystem::path saved = home.root() / "venue.kvnkeystone2";
    ASSERT_TRUE(keystone->write_file(wxString::FromUTF8(saved.string())));
    keystone->create_grid(1, 1, false, false);

    kvn_osc_targets& targets = composition.osc_composition().targets();
    const kvn_test::log_recorder log;
    targets.load_keystone_file((home.root() / "missing.kvnkeystone2").string());
    EXPECT_EQ(logged(log, "LS010"), 1);
    targets.load_keystone_file((home.root() / "venue.xml").string());
    EXPECT_EQ(logged(log, "LS010"), 2);
    EXPECT_EQ(warp_elements(*keystone), 1u);

    targets.load_keystone_file(saved.string());
    EXPECT_EQ(warp_elements(*keystone), 4u);

    editor.reset();
    targets.load_keystone_file(saved.string());
    EXPECT_EQ(logged(log, "LS011"), 1) << "no editor: reported, nothing loaded";
}

}  // namespace
