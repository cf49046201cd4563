// The control-input receivers in the application: their mappings as parts
// of the editor's show file (saved and loaded with the show), and motorized
// faders moved through the MIDI receiver's mapping lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/composition/kvn_app_set_services.h"
#include "app/composition/kvn_composition.h"
#include "app/composition/kvn_osc_program_targets.h"
#include "app/kvn_app_render_size.h"
#include "app/kvn_built_engine_objects.h"
#include "app/kvn_composition_registry.h"
#include "app/kvn_engine_objects.h"
#include "dialogs/kvn_js_console_host.h"
#include "dialogs/kvn_js_console_service.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_editor_fixture.h"
#include "io/kvn_io_test_fixture.h"
#include "io/kvn_iotuio.h"
#include "io/kvn_null_io_script_engine.h"
#include "showfile/kvn_show_archive.h"
#include "showfile/kvn_show_parts.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_app_context.h"
#include "widgets/pivots/kvn_mapfacet.h"

namespace {

using kvn_io_test::mapline;
using kvn_io_test::test_receiver;

// The mapping lines of both the TUIO and the motor-fader test target this address, and the
// feedback calls name it too. The feedback finds a line by its address, so the lines and the calls
// must share one text.
constexpr const char* opacity_address = "/kvn/track/active/layer/active/opacity";

// The script console service of a program without a main frame.
struct no_frame_console : kvn_js_console_host {
    wxWindow* console_parent() override { return nullptr; }
    // The service is constructed with the host that contains it, so the two share one lifetime and
    // a test needs to declare only this struct.
    kvn_js_console_service service{*this};
};

// Each section is a receiver's name followed by "mappings", here for "dmx", "midi" and "test". A
// test that adds a receiver under another name has to remove that section itself, as the TUIO test
// does.
void clean_mapping_sections(kvn_config& config) {
    for (const char* name : {"/dmxmappings/", "/midimappings/", "/testmappings/"}) config.remove_section(name);
}

// InsertEndChild puts a clone of each line into the section, in the order given, and the section
// is gone when this call returns. The receiver must therefore take what it needs from the XML
// while build_mapping_ui runs.
void load_lines(kvn_iobase& receiver, const std::vector<TiXmlElement>& lines) {
    TiXmlElement section("config0");
    for (const TiXmlElement& line : lines) section.InsertEndChild(line);
    receiver.build_mapping_ui(section);
}

// A key pair without an entry gives an empty list, just as an entry without lines would, so a test
// can check "not mapped" with empty() and needs no null check of its own.
std::vector<std::string> addresses_of(const kvn_iobase& receiver, int keyA, int keyB) {
    std::vector<std::string> addresses;
    if (const kvn_iokeyentry* key = receiver.key_entry(keyA, keyB))
        for (const kvn_iomapline& line : key->lines) addresses.push_back(line.address);
    return addresses;
}

// A cursor message as the OSC dispatch hands it over: "alive" 5, or "set"
// 5 with x and four zeros.
class tuio_cursor_message : public kvn_osc_received_message {
public:
    explicit tuio_cursor_message(bool set_values) : set_(set_values) {}
    std::string address() const override { return "/tuio/2Dcur"; }
    std::size_t argument_count() const override { return set_ ? 7 : 2; }
    // Argument 0 is the word, argument 1 the cursor's id 5, and what follows are floats. The
    // "alive" form ends after the id, so only the "set" form, with indexes 2 to 6, gets to the
    // floats: x is 0.5 at index 2.
    char type_tag(std::size_t index) const override { return index == 0 ? 's' : index == 1 ? 'i' : 'f'; }
    double number_value(std::size_t index) const override { return index == 1 ? 5.0 : index == 2 ? 0.5 : 0.0; }
    // The index is ignored because argument 0 is the only one tagged as a string.
    std::string string_value(std::size_t) const override { return set_ ? "set" : "alive"; }

private:
    bool set_;
};

// A cursor message is sent in each state of the slot: before the receiver exists, while it exists
// and after it was destroyed. Only the middle state may leave a value behind; the other two calls
// have to pass without a receiver to take them.
TEST(IoComposition, TheTuioSlotMakesTheReceiverThatOscCursorMessagesReach) {
    kvn_test::scratch_config config_store;
    config_store->remove_section("/tuiomappings/");
    kvn_app_render_size render_size;
    const kvn_built_engine_objects built(*config_store, kvn_app_context::current().modal_dialogs(), render_size,
                                         [] { return nullptr; });
    kvn_null_io_script_engine scripts;
    no_frame_console console;
    kvn_io_composition io{*config_store, kvn_app_context::current().modal_dialogs(), built, scripts, console.service};
    kvn_engine_objects objects;
    // Installing only prepares the engine slots. The receiver comes into being with create below,
    // which is why the first message finds none.
    io.install(objects, [] { return false; });
    kvn_osc_program_targets targets(built);
    // The targets object is given the collection, not one receiver, so a receiver made later is
    // reached without attaching again.
    targets.attach_io_receivers(&io.receivers());
    targets.tuio_message(tuio_cursor_message(false));  // no receiver yet: nothing happens

    objects.create(kvn_engine_object::tuio_receiver);
    // A null result covers both a missing receiver and one of another class, so the check below
    // proves that the slot made the TUIO kind.
    auto* tuio = dynamic_cast<kvn_iotuio*>(io.receivers().find("tuio"));
    ASSERT_NE(tuio, nullptr);
    load_lines(*tuio, {mapline(0, 0, opacity_address, 1)});
    // The cursor is announced as alive before its position is set, and process_all_receivers runs
    // before the value is read. The expected 0.5 is the x of the "set" message.
    targets.tuio_message(tuio_cursor_message(false));
    targets.tuio_message(tuio_cursor_message(true));
    io.receivers().process_all_receivers();
    EXPECT_FLOAT_EQ(tuio->get_last_value(0, 0), 0.5f);

    objects.destroy(kvn_engine_object::tuio_receiver);
    EXPECT_EQ(io.receivers().find("tuio"), nullptr);
    // No expectation follows, because the call itself is the check: the targets must not go on
    // using the receiver that was just destroyed.
    targets.tuio_message(tuio_cursor_message(true));
}

TEST(IoComposition, MotorFadersMoveOnlyThroughTheMidiReceiversLines) {
    kvn_test::scratch_config config_store;
    clean_mapping_sections(*config_store);
    kvn_app_render_size render_size;
    const kvn_built_engine_objects built(*config_store, kvn_app_context::current().modal_dialogs(), render_size,
                                         [] { return nullptr; });
    kvn_null_io_script_engine scripts;
    no_frame_console console;
    kvn_io_composition io{*config_store, kvn_app_context::current().modal_dialogs(), built, scripts, console.service};
    test_receiver dmx(io.receivers(), "dmx");
    // The DMX receiver maps the very address that gets the feedback, so its empty record shows
    // that the receiver's name decides, not the mapping alone.
    load_lines(dmx, {mapline(0, 7, opacity_address, 1)});
    io.send_feedback(opacity_address, 0.5f);
    EXPECT_TRUE(dmx.sent.empty()) << "no MIDI receiver: nothing is sent";

    test_receiver midi(io.receivers(), "midi");
    // Two lines target one address from the key pairs 0,7 and 0,9, and the expected record names
    // only 0,9. The value goes out as it came in: 0.5 stays 0.5, whatever the second line's extra
    // arguments 0.2 and 10 are.
    load_lines(midi, {mapline(0, 7, opacity_address, 1), mapline(0, 9, opacity_address, 3, 0.2, 10)});
    io.send_feedback(opacity_address, 0.5f);
    io.send_feedback("/kvn/track/active/layer/active/scale", 1.0f);
    EXPECT_EQ(midi.sent, (std::vector<test_receiver::record>{{0, 9, 0.5f}}))
        << "the key pair of the line loaded last that targets the address; an unmapped address sends nothing";
    EXPECT_TRUE(dmx.sent.empty());
}

// Runs the editor fixture with the application's composition in place of the plain registry. The
// editor is not made in SetUp, so that a test can create receivers both before and after it.
class IoShowParts : public kvn_editor_test::editor_test {
protected:
    void SetUp() override {
        editor_test::SetUp();
        // A fatal assertion in the base SetUp only leaves that function. Without this check the
        // set-up would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        registry.reset();  // the composition's takes its place
        program_registry.make();
        clean_mapping_sections(composition.config());
    }
    // Takes things down in the reverse order of their making: the editor goes while the
    // composition's registry still stands, and the base fixture comes last.
    void TearDown() override {
        editor.reset();
        program_registry.reset();
        editor_test::TearDown();
    }
    void make_app_editor() {
        editor = std::make_unique<kvn_editor>(default_clip_services, composition.editor_shell(), layout_memory);
    }
    // Needs a living editor, so make_app_editor must have run. The result is null when no receiver
    // fills the part.
    kvn_filesaveable* slot(kvn_show_part part) const { return editor->show_parts().get(part); }

    // The composition is declared first because the registry is constructed from it and the editor
    // uses its shell. Members are destroyed in reverse order, so it also outlives both.
    kvn_composition composition;
    kvn_test::composition_registry program_registry{composition};
    std::unique_ptr<kvn_editor> editor;
};

TEST_F(IoShowParts, ReceiversFillTheSlotTheirNameNamesWhileTheEditorLives) {
    kvn_io_receivers& receivers = composition.io_composition().receivers();
    test_receiver dmx(receivers, "dmx");
    make_app_editor();
    EXPECT_EQ(slot(kvn_show_part::dmx_mappings), &dmx) << "a receiver made before the editor";
    {
        test_receiver midi(receivers, "midi");
        // The name "test" belongs to no show part, so this receiver must leave the slots checked
        // below empty.
        test_receiver unnamed(receivers, "test");
        EXPECT_EQ(slot(kvn_show_part::midi_mappings), &midi) << "a receiver made after the editor";
        for (kvn_show_part part : {kvn_show_part::keyboard_mappings, kvn_show_part::wii_mappings,
                                   kvn_show_part::timer_mappings, kvn_show_part::tuio_mappings})
            EXPECT_EQ(slot(part), nullptr) << kvn_show_part_name(part) << ": no receiver names it";
    }
    EXPECT_EQ(slot(kvn_show_part::midi_mappings), nullptr) << "a receiver that goes empties its slot";

    composition.io_composition().attach_show_parts(nullptr);
    EXPECT_EQ(slot(kvn_show_part::dmx_mappings), nullptr) << "parts taken back (as the editor's end does)";
    // The DMX receiver existed all the while, so attaching has to enter the receivers already
    // present, not only those made later.
    composition.io_composition().attach_show_parts(&editor->show_parts());
    EXPECT_EQ(slot(kvn_show_part::dmx_mappings), &dmx);

    EXPECT_EQ(composition.track_services().feedback_sink(), &composition.io_composition())
        << "the layers' motor-fader feedback reaches the receivers";
}

TEST_F(IoShowParts, TheMappingsOfEachReceiverTravelWithTheShow) {
    kvn_io_receivers& receivers = composition.io_composition().receivers();
    test_receiver dmx(receivers, "dmx");
    test_receiver midi(receivers, "midi");
    make_app_editor();
    load_lines(dmx, {mapline(0, 5, "/kvn/render/opacity", 1)});
    load_lines(midi, {mapline(1, 7, "/kvn/track/1", 8, 0.1, 100), mapline(1, 8, "/kvn/set", 3, 2)});

    // The same part pointers serve the save and the load, so both receivers must live until the
    // load is done.
    const std::vector<kvn_filesaveable*> parts = {slot(kvn_show_part::dmx_mappings),
                                                  slot(kvn_show_part::midi_mappings)};
    const wxFileName show(wxString::FromUTF8((home.root() / "io_show.kvn").string()));
    // The archive asks for a callback that is given a file name; this one does nothing, as the
    // test has no base path to change.
    const auto keep_base_path = [](const wxFileName&) {};
    ASSERT_TRUE(kvn_show_archive::save(show, show, parts, keep_base_path, composition.config()));

    // The running program is changed in two ways before the load: DMX is handed no lines and MIDI
    // a line on another key pair. The load must bring back the first and displace the second.
    load_lines(dmx, {});
    load_lines(midi, {mapline(4, 4, "/kvn/other", 1)});
    ASSERT_TRUE(kvn_show_archive::load(show, parts, keep_base_path, nullptr, composition.config(),
                                       kvn_app_context::current().undo_history()));
    EXPECT_EQ(addresses_of(dmx, 0, 5), std::vector<std::string>{"/kvn/render/opacity"});
    EXPECT_EQ(addresses_of(midi, 1, 7), std::vector<std::string>{"/kvn/track/1"});
    EXPECT_EQ(addresses_of(midi, 1, 8), std::vector<std::string>{"/kvn/set"});
    EXPECT_TRUE(addresses_of(midi, 4, 4).empty()) << "the show's lines replace those of the running program";
}

// A key of the programming map that notes what is released over it.
class noting_facet : public kvn_mapfacet {
public:
    void connect_widget(const kvn_wptr<kvn_widget>& widget) override { widgets.push_back(widget.target()); }
    void connect_patch(const wxString& set_address, std::int32_t patch_index) override {
        // Address and index are joined by a space, so the set address "/kvn/set" with index 3 is
        // noted as "/kvn/set 3".
        patches.push_back(set_address.utf8_string() + " " + std::to_string(patch_index));
    }
    std::vector<kvn_widget*> widgets;
    std::vector<std::string> patches;
};

TEST_F(IoShowParts, APatchReleasedOverAMapKeyReachesTheKeyWithTheSetsAddressAndItsIndex) {
    kvn_test::scratch_config store;
    kvn_app_set_services services(*store, composition.modal_dialogs(), composition.tracks(),
                                  composition.master_output_wiring(), composition.built_objects());
    noting_facet key;
    // This second facet stands in for the released widget. If the service connected the widget and
    // not the patch, its pointer would turn up in key.widgets.
    noting_facet not_a_key_target;
    services.connect_io_key(key.self(), not_a_key_target.self(), "/kvn/set", 3);
    EXPECT_EQ(key.patches, std::vector<std::string>{"/kvn/set 3"});
    EXPECT_TRUE(key.widgets.empty()) << "the set itself is not connected";
}

}  // namespace
