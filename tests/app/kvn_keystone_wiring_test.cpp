// The keystone editor in the application: the editor makes it for its
// Keystone tab, the show's keystone part and the "/kvn/keystone" addresses
// and takes it back when it goes; keystone files named by remote request
// reach it only through the editor's check; a preload played onto a
// mapping element becomes that element's content, and renaming an element
// takes the preloads that name it along; scripts reach the elements and the
// preload places through their proxies.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/composition/kvn_app_preload_services.h"
#include "app/composition/kvn_composition.h"
#include "app/kvn_composition_registry.h"
#include "clips/layers/kvn_layer.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_editor_fixture.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone_preload_link.h"
#include "preload/kvn_preloadclip.h"
#include "preload/kvn_preloadscanvas.h"
#include "preload/kvn_preloadspacebase.h"
#include "showfile/kvn_show_parts.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

// Each test starts with an application editor already built on the composition's shell, since
// building the editor is what creates the keystone editor the tests ask for.
class keystone_wiring_test : public kvn_editor_test::editor_test {
protected:
    void SetUp() override {
        editor_test::SetUp();
        // A fatal failure in the base SetUp does not stop this function by itself, and the editor
        // below must not be built on a fixture that failed.
        if (HasFatalFailure()) return;
        registry.reset();  // the composition's takes its place
        program_registry.make();
        editor = std::make_unique<kvn_editor>(default_clip_services, composition.editor_shell(), layout_memory);
    }
    // The editor goes first, while the registry and the composition it was built with still exist;
    // the base fixture is taken down last.
    void TearDown() override {
        editor.reset();
        program_registry.reset();
        editor_test::TearDown();
    }

    // Counts the plain elements whose handle still has a target. The null test comes first in the
    // condition, so an empty handle adds 0 and is not dereferenced.
    static std::size_t warp_elements(const kvn_keystone2& keystone) {
        std::size_t count = 0;
        for (const kvn_wptr<kvn_keystone2element>& element : keystone.elements())
            count += element.target() && element.target()->get_type() == kvn_keystone2element::type_plain;
        return count;
    }
    // Counts records, not occurrences: a record that holds the text twice still adds 1. The
    // recorder is not cleared between calls, so the counts a test expects add up.
    static int logged(const kvn_test::log_recorder& log, const std::string& part) {
        int count = 0;
        for (const kvn_test::log_record& record : log.records()) count += record.text.find(part) != std::string::npos;
        return count;
    }

    // The declaration order matters: the registry is constructed from the composition, and reverse
    // destruction keeps the composition alive until the other two are gone.
    kvn_composition composition;
    kvn_test::composition_registry program_registry{composition};
    std::unique_ptr<kvn_editor> editor;
};

TEST_F(keystone_wiring_test, EditorMakesTheKeystoneEditorForItsTabShowPartAndAddressesAndTakesItBack) {
    kvn_keystone2* keystone = composition.keystone_wiring().keystone();
    ASSERT_NE(keystone, nullptr);
    EXPECT_NE(editor->get_tab_content(kvn_editor::keystone), nullptr);
    // The cast turns the pointer into the base type that the slot holds, so that both sides of the
    // comparison point to the same base object.
    EXPECT_EQ(editor->show_parts().get(kvn_show_part::keystone), static_cast<kvn_filesaveable*>(keystone));
    EXPECT_EQ(program_registry->resolve_address("/kvn/keystone").target(), static_cast<kvn_widget*>(keystone));

    editor->select_tab(kvn_editor::keystone);
    // The qualified name picks the base that receives key events, so the check concerns keys only.
    EXPECT_TRUE(keystone->kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>::has_exclusive())
        << "the Keystone tab takes the keys";
    EXPECT_TRUE(keystone->services().is_keystone_tab_active());
    editor->select_tab(kvn_editor::set);
    EXPECT_FALSE(keystone->kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>::has_exclusive())
        << "leaving the tab ends exclusive delivery";
    EXPECT_FALSE(keystone->services().is_keystone_tab_active());

    kvn_show_parts& parts = editor->show_parts();
    // The keystone editor is taken away through the shell while the editor itself lives on. That
    // lets the test look into the tab, the show part and the address afterwards and find each one
    // empty.
    editor->shell().destroy_keystone(*editor);
    EXPECT_EQ(composition.keystone_wiring().keystone(), nullptr);
    EXPECT_EQ(parts.get(kvn_show_part::keystone), nullptr);
    EXPECT_EQ(editor->get_tab_content(kvn_editor::keystone), nullptr);
    EXPECT_FALSE(program_registry->resolve_address("/kvn/keystone"));
}

TEST_F(keystone_wiring_test, RemoteKeystoneLoadsGoThroughTheEditorsCheck) {
    kvn_keystone2* keystone = composition.keystone_wiring().keystone();
    ASSERT_NE(keystone, nullptr);
    // The saved grid has 2 x 2 = 4 plain elements and the one left in the editor 1 x 1 = 1, so the
    // element count alone tells whether a file was loaded.
    keystone->create_grid(2, 2, false, false);
    const std::filesystem::path saved = home.root() / "venue.kvnkeystone2";
    ASSERT_TRUE(keystone->write_file(wxString::FromUTF8(saved.string())));
    keystone->create_grid(1, 1, false, false);

    kvn_osc_targets& targets = composition.osc_composition().targets();
    const kvn_test::log_recorder log;
    targets.load_keystone_file((home.root() / "missing.kvnkeystone2").string());
    EXPECT_EQ(logged(log, "LS010"), 1);
    // Neither name belongs to a file that was written, and this one has another extension as well.
    // Both requests are reported under the same code, so the count goes from 1 to 2 while the grid
    // keeps its single element.
    targets.load_keystone_file((home.root() / "venue.xml").string());
    EXPECT_EQ(logged(log, "LS010"), 2);
    EXPECT_EQ(warp_elements(*keystone), 1u);

    targets.load_keystone_file(saved.string());
    EXPECT_EQ(warp_elements(*keystone), 4u);

    // The targets belong to the composition and outlive the editor, so a remote request can still
    // arrive. The keystone pointer taken at the start is not used after this point.
    editor.reset();
    targets.load_keystone_file(saved.string());
    EXPECT_EQ(logged(log, "LS011"), 1) << "no editor: reported, nothing loaded";
}

TEST_F(keystone_wiring_test, APreloadPlayedOntoAMappingElementBecomesThatElementsContent) {
    kvn_keystone2* keystone = composition.keystone_wiring().keystone();
    ASSERT_NE(keystone, nullptr);
    // Two elements are made so that the second can show that an assignment touches only the
    // element named.
    keystone->create_grid(2, 1, false, false);
    const std::vector<wxString> names = keystone->list_warp_element_names();
    ASSERT_EQ(names.size(), 2u);
    kvn_keystone2element* target = keystone->find_element_by_name(names[0]).target();
    kvn_keystone2element* other = keystone->find_element_by_name(names[1]).target();
    ASSERT_TRUE(target && other);

    kvn_preloadscanvas* canvas = composition.preload_wiring().canvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_FALSE(canvas->get_places().empty());
    kvn_preloadclip& preload = canvas->get_places()[0]->get_preload();
    // The layer a play placed, which records the preload it came from.
    kvn_layer placed{composition.track_services()};
    // The service is handed a layer, not a preload. It can find the content for the element only
    // through this record, so the layer must carry it before the first call.
    placed.set_preload(kvn_wptr<kvn_layer_preload>(&preload));
    const kvn_wptr<kvn_layer> layer(&placed);

    kvn_test::scratch_config store;
    kvn_app_preload_services services(*store, composition.tracks(), composition.track_services(),
                                      composition.clip_services(), composition.built_objects(),
                                      &composition.keystone_wiring());
    // An unknown element name and an empty layer handle are each refused with false, and the
    // refusal must leave the element at video track 0.
    EXPECT_FALSE(services.assign_layer_to_mapping_element("no such element", layer));
    EXPECT_FALSE(services.assign_layer_to_mapping_element(names[0], kvn_wptr<kvn_layer>()));
    EXPECT_EQ(target->video_track_number, 0) << "nothing assigned: the element still shows the output";

    EXPECT_TRUE(services.assign_layer_to_mapping_element(names[0], layer));
    // The value -1 marks an element that shows a preload, while 0 is the output. Both this number
    // and the content preload have to change together.
    EXPECT_EQ(target->video_track_number, -1) << "the element shows its preload";
    EXPECT_EQ(target->get_content_preload().target(), static_cast<kvn_layer_preload*>(&preload));
    EXPECT_EQ(other->video_track_number, 0);
    EXPECT_FALSE(other->get_content_preload());

    // Built without the last argument, the service has no keystone wiring. The same valid layer
    // and an existing element name are then refused, and the element keeps no content.
    kvn_app_preload_services without_keystone(*store, composition.tracks(), composition.track_services(),
                                              composition.clip_services(), composition.built_objects());
    EXPECT_FALSE(without_keystone.assign_layer_to_mapping_element(names[1], layer));
    EXPECT_FALSE(other->get_content_preload());
}

TEST_F(keystone_wiring_test, TheKeystoneEditorKnowsWhichElementsPreloadsNameAndARenameTakesThemAlong) {
    kvn_keystone2* keystone = composition.keystone_wiring().keystone();
    ASSERT_NE(keystone, nullptr);
    keystone->create_grid(2, 1, false, false);
    const std::vector<wxString> names = keystone->list_warp_element_names();
    ASSERT_EQ(names.size(), 2u);
    kvn_preloadscanvas* canvas = composition.preload_wiring().canvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_GE(canvas->get_places().size(), 2u);
    kvn_preloadclip& first = canvas->get_places()[0]->get_preload();
    kvn_preloadclip& second = canvas->get_places()[1]->get_preload();
    // Two preloads name the same element, so a rename that updated only the first match would be
    // caught.
    first.set_keystone_target_name(names[0]);
    second.set_keystone_target_name(names[0]);

    kvn_keystone_preload_link& preloads = keystone->services().preloads();
    EXPECT_TRUE(preloads.names_mapping_element(names[0]));
    EXPECT_FALSE(preloads.names_mapping_element(names[1]));

    // The rename is made on the element itself, not through the preload link, so the keystone
    // editor has to pass it on. Afterwards the old name must be free: no preload may still name
    // it.
    keystone->find_element_by_name(names[0]).target()->rename("Stage left");
    EXPECT_EQ(first.get_keystone_target_name(), "Stage left");
    EXPECT_EQ(second.get_keystone_target_name(), "Stage left");
    EXPECT_TRUE(preloads.names_mapping_element("Stage left"));
    EXPECT_FALSE(preloads.names_mapping_element(names[0]));
}

TEST_F(keystone_wiring_test, ScriptsReachTheEditorsMappingElementsAndPreloadPlacesThroughTheirProxies) {
    kvn_keystone2* keystone = composition.keystone_wiring().keystone();
    ASSERT_NE(keystone, nullptr);
    keystone->create_grid(2, 1, false, false);
    const std::vector<wxString> names = keystone->list_warp_element_names();
    ASSERT_EQ(names.size(), 2u);
    kvn_script_composition& scripts = composition.script_composition();
    EXPECT_EQ(scripts.find_keystone_element(names[1]).target(), keystone->find_element_by_name(names[1]).target());
    EXPECT_EQ(scripts.preloads_canvas(), composition.preload_wiring().canvas());
    EXPECT_EQ(scripts.playlist(), composition.playlist_wiring().playlist());

    kvn_script_engine& engine = scripts.engine();
    // When a script fails, its error text takes the place of the result, so the comparison that
    // fails prints the script's own message.
    const auto run = [&](const std::string& source) {
        const kvn_script_engine::evaluation result = engine.evaluate(1, source);
        return result.failed ? result.failed->text : result.text;
    };
    // Adding a string to the two booleans makes JavaScript join them as text, which gives "true
    // false". An unknown element still yields a proxy, one whose isvalid() is false.
    EXPECT_EQ(run("kvn.grabber('" + names[0].utf8_string() + "').isvalid() + ' ' + kvn.grabber('none').isvalid()"),
              "true false");
    // Scripts count preloads from 1, so preload(1) is the place at index 0 that is read back
    // below. The text of the last expression is the result of the run.
    EXPECT_EQ(run("var p = kvn.preload(1); p.set_name('Intro'); p.get_name()"), "Intro");
    kvn_preloadscanvas* canvas = composition.preload_wiring().canvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->get_places()[0]->get_preload().get_title(), "Intro");
}

}  // namespace
