// The keystone file: what is written in which order, how a read groups and
// maps the stored kinds, the files it refuses, a failure part-way, kinds
// not built kept as they were, and a save after a load writing the same.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "keystone/elements/kvn_bitmask.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/elements/kvn_keystone_element_factory.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone2_editor_fixture.h"
#include "keystone/kvn_keystone_file.h"
#include "keystone/kvn_keystone_file_fixture.h"
#include "support/kvn_test_env.h"
#include "support/kvn_xml_mutations.h"
#include "widgetkinds/animation/kvn_animationcontroller.h"

namespace {

using kvn_test::keystone_file_test;

// Element children only, in document order. Text and comments between them are skipped, and so is
// anything nested deeper.
std::vector<std::string> keystone_file_child_names(const TiXmlElement& root) {
    std::vector<std::string> names;
    for (const TiXmlElement* child = root.FirstChildElement(); child; child = child->NextSiblingElement())
        names.emplace_back(child->Value());
    return names;
}

// Counts records, not occurrences: each find gives true or false and adds 1 or 0, so a record that
// holds part twice still counts once.
int keystone_file_logged(const kvn_test::log_recorder& log, const std::string& part) {
    int count = 0;
    for (const kvn_test::log_record& record : log.records()) count += record.text.find(part) != std::string::npos;
    return count;
}

// A stored plain element named name, with an extra attribute text.
std::string keystone_file_warp_text(const std::string& name, const std::string& extra = "") {
    return "<Keystone2Element keystone_element_name=\"" + name + "\" inumpivots=\"2\" " + extra +
           "><Keystone2Pivot/><Keystone2Pivot/><Keystone2Pivot/><Keystone2Pivot/></Keystone2Element>";
}

// Every text made here ends with the two member elements, which is why the read tests can expect
// both members to be read whatever children they pass. An empty version_attribute gives a root
// without a version.
std::string keystone_file_text(const std::string& version_attribute, const std::string& children) {
    return "<KovantaKeystone2File " + version_attribute + ">" + children + "<Bitmask/><AnimationController/>" +
           "</KovantaKeystone2File>";
}

// The same text with every widget identifier numbered from 1 in order.
std::string keystone_file_renumbered(const std::string& text) {
    // Elements made by a load may carry other identifiers than those they were stored from, so two
    // saves are compared by the order of the identifiers. With id="57" and then id="12" the result
    // has id="1" and id="2".
    std::string out;
    std::size_t from = 0;
    int next = 0;
    // The leading space keeps attributes whose names merely end in id, such as grid="4", from
    // being renumbered.
    const std::string key = " id=\"";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, from)) {
        const std::size_t end = text.find('"', at + key.size());
        out += text.substr(from, at - from) + key + std::to_string(++next) + "\"";
        // Copying goes on after the closing quote, since the new text already has its own. The
        // rest behind the last identifier is added at the return.
        from = end + 1;
    }
    return out + text.substr(from);
}

// Case counts, as the two misspelt grabbers show. Bitmask is an element of the file too, but it
// belongs to a member and is no kind the factory can be asked for.
TEST(KeystoneElementFactoryNames, StoredNamesOnlyAndExactly) {
    EXPECT_TRUE(kvn_keystone_element_factory::is_stored_name("Keystone2Grabber_DMX"));
    for (const char* unknown : {"keystone2grabber_dmx", "Keystone2Grabber_Dmx", "Bitmask", ""}) {
        EXPECT_FALSE(kvn_keystone_element_factory::is_stored_name(unknown)) << unknown;
    }
}

TEST_F(keystone_file_test, FactoryMakesWarpElementsKnowsUnbuiltKindsAndRefusesOthers) {
    const kvn_wptr<kvn_keystone2element> warp = keystone_host->factory.create("Keystone2Element");
    ASSERT_TRUE(warp);
    EXPECT_EQ(warp->get_type(), kvn_keystone2element::type_plain);
    // Two pivots per side make a grid of 2 * 2 = 4.
    EXPECT_EQ(warp->pivots.size(), 4u);
    EXPECT_EQ(warp->iprecision, 10);
    EXPECT_EQ(warp->output_rect, (t_kvn_keystone2element_base::rect4{-0.5f, -0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(editor->has_element(*warp)) << "the factory only makes";

    // An empty maker and an unknown name are different answers. A registered kind without a maker
    // gives a null pointer, which lets the file keep the node, while a name that is not a stored
    // kind throws M012, even if only its case is wrong.
    keystone_host->factory.register_kind("Keystone2Element3D", {});
    EXPECT_FALSE(keystone_host->factory.create("Keystone2Element3D")) << "an empty maker: nothing made";
    EXPECT_EQ(kvn_test::runtime_error_text([&] { keystone_host->factory.create("keystone2grabber_DMX"); }),
              "M012: Unknown element type in keystone file: keystone2grabber_DMX");
}

TEST_F(keystone_file_test, WritesListElementsWithoutProxiesThenMembersAndLayoutOnlyWhenAsked) {
    keystone_host->build_softedges();
    named_element("W1");
    named_element("W2");
    // Made straight from the registry because named_element would give a plain
    // kvn_keystone2element, whose store_xml does not write the Keystone2ElementSoftedge wrapper.
    // It has to be put in the list by hand.
    editor->elements.push_back(&editor->registry.create<kvn_test::file_test_softedge>(
        *editor, t_kvn_keystone2element_base::rect4{0, 0, 1, 1}, t_kvn_keystone2element_base::rect4{0, 0, 1, 1}, 2, 10,
        kvn_keystone2element::type_softedge));
    // The two proxies are in the list when the file is written, yet base has no entry for them:
    // five listed elements give three stored ones.
    named_element("monitor", kvn_keystone2element::type_monitor_proxy);
    named_element("window", kvn_keystone2element::type_outputwindow_proxy);

    struct layout_case {
        bool save_layout;
        bool monitors;
        std::vector<std::string> children;
        const char* monitors_attribute;
    };
    const std::vector<std::string> base{"Keystone2Element", "Keystone2Element", "Keystone2ElementSoftedge", "Bitmask",
                                        "AnimationController"};
    std::vector<std::string> with_layout = base;
    with_layout.push_back("TSOGeneralInfo");
    // The first case asks for monitor positions without a layout, so the monitor setting alone
    // must add nothing. The other two differ only in that setting and must show "0" and "1".
    for (const layout_case& c : {layout_case{false, true, base, nullptr}, layout_case{true, false, with_layout, "0"},
                                 layout_case{true, true, with_layout, "1"}}) {
        file->save_output_layout = c.save_layout;
        file->save_monitor_positions = c.monitors;
        TiXmlDocument document;
        file->write_xml(document);
        const TiXmlElement* root = document.FirstChildElement("KovantaKeystone2File");
        ASSERT_NE(root, nullptr);
        EXPECT_STREQ(root->Attribute("Version"), "5014");
        EXPECT_EQ(keystone_file_child_names(*root), c.children) << c.save_layout;
        // A null here means no TSOGeneralInfo is expected, so there is no node to look the
        // attribute up on.
        if (c.monitors_attribute) {
            EXPECT_STREQ(root->FirstChildElement("TSOGeneralInfo")->Attribute("monitors"), c.monitors_attribute);
        }
    }

    const std::filesystem::path path = home.root() / "venue.kvnkeystone2";
    ASSERT_TRUE(file->write_file(wxString::FromUTF8(path.string())));
    const std::string written = kvn_test::read_file(path);
    // With a start position of 0, rfind can match only at the very beginning, so the root tag has
    // to be the first text in the file, with no XML declaration before it.
    EXPECT_EQ(written.rfind("<KovantaKeystone2File Version=\"5014\">", 0), 0u) << "no declaration";
    // The dot after the extension is what picks out leftovers. A name such as venue.kvnkeystone2.x
    // would be counted, while venue.kvnkeystone2 itself is not.
    EXPECT_EQ(std::count_if(std::filesystem::directory_iterator(home.root()), {},
                            [](const auto& entry) {
                                return entry.path().filename().string().find(".kvnkeystone2.") != std::string::npos;
                            }),
              0)
        << "no temporary file left";
    // The directory "missing" does not exist, so the file can't be created, and the failure comes
    // back as false, not as an exception.
    EXPECT_FALSE(file->write_file(wxString::FromUTF8((home.root() / "missing" / "x.kvnkeystone2").string())));
}

TEST_F(keystone_file_test, ReadGroupsByKindMapsOlderTypesAndWarnsOnNewerVersions) {
    keystone_host->build_softedges();
    const std::string softedge =
        "<Keystone2ElementSoftedge>" + keystone_file_warp_text("S") + "</Keystone2ElementSoftedge>";
    struct read_case {
        const char* what;
        std::string text;
        std::vector<std::string> list;
        int m014;
        int m015;
    };
    // In the first case the soft edge comes first in the file but W leads the list, since plain
    // elements are read before soft ones. The version 5000 file has only plain nodes, told apart
    // by type: 6 and 0 are loaded and keep their file order, 9 is left out with one M015. Only
    // 5020, above the written 5014, gives M014. A missing version and "60x" are read without a
    // warning.
    const std::vector<read_case> cases{
        {"soft edge before warp",
         keystone_file_text("Version=\"5014\"", softedge + keystone_file_warp_text("W")),
         {"W", "S"},
         0,
         0},
        {"older kinds by type",
         keystone_file_text("Version=\"5000\"", keystone_file_warp_text("S5", "type=\"6\"") +
                                                    keystone_file_warp_text("W", "type=\"0\"") +
                                                    keystone_file_warp_text("gone", "type=\"9\"")),
         {"S5", "W"},
         0,
         1},
        {"newer version", keystone_file_text("Version=\"5020\"", keystone_file_warp_text("W")), {"W"}, 1, 0},
        {"older version", keystone_file_text("Version=\"5013\"", keystone_file_warp_text("W")), {"W"}, 0, 0},
        {"no version", keystone_file_text("", keystone_file_warp_text("W")), {"W"}, 0, 0},
        {"version not a number", keystone_file_text("Version=\"60x\"", keystone_file_warp_text("W")), {"W"}, 0, 0},
    };
    for (const read_case& c : cases) {
        // This element must be gone afterwards, as no case's list has it: a read replaces the list
        // and does not add to it. From the second case on, the elements of the case before must go
        // as well.
        named_element("before");
        // A new recorder for each case, so the counts below don't include the warnings of earlier
        // cases.
        const kvn_test::log_recorder log;
        const int undo_before = keystone_host->undo_records;
        ASSERT_TRUE(file->read_file(wxString::FromUTF8(fixture("case.kvnkeystone2", c.text).string()))) << c.what;
        EXPECT_EQ(list_names(), c.list) << c.what;
        EXPECT_EQ(keystone_file_logged(log,
                                       "M014: Warning: keystone file was stored with a higher software "
                                       "version: 5020"),
                  c.m014)
            << c.what;
        EXPECT_EQ(keystone_file_logged(log, "M015: Warning: V5 keystone element not supported"), c.m015) << c.what;
        // One record for the whole read, however many elements it brought, so that a single undo
        // can take it back.
        EXPECT_EQ(keystone_host->undo_records, undo_before + 1) << c.what;
        EXPECT_EQ(keystone_host->members_read, (std::vector<std::string>{"Bitmask", "AnimationController"}));
    }
}

TEST_F(keystone_file_test, UnreadableFilesAreReportedAndChangeNothing) {
    named_element("kept");
    struct refused_case {
        const char* name;
        const char* text;  // null: no file
    };
    // Nesting that would take the parser's recursion past the stack.
    const std::string deep =
        "<KovantaKeystone2File Version=\"5014\">" + kvn_test::nested_xml(100000) + "</KovantaKeystone2File>";
    // A null text leaves the file unwritten, to try a path that isn't there. The "other" file is
    // well-formed and even holds a Keystone2Element, so its root name alone has to be enough to
    // refuse it. The "cut" file has the right root but ends inside a tag.
    for (const refused_case& c :
         {refused_case{"missing.kvnkeystone2", nullptr}, refused_case{"words.kvnkeystone2", "not xml at all"},
          refused_case{"deep.kvnkeystone2", deep.c_str()},
          refused_case{"other.kvnkeystone2", "<KovantaSet_V2_0><Keystone2Element/></KovantaSet_V2_0>"},
          refused_case{"cut.kvnkeystone2", "<KovantaKeystone2File Version=\"5014\"><Keystone2Element "},
          refused_case{"empty.kvnkeystone2", ""}}) {
        const std::filesystem::path path = c.text ? fixture(c.name, c.text) : home.root() / c.name;
        const kvn_test::log_recorder log;
        EXPECT_FALSE(file->check_file(wxString::FromUTF8(path.string()))) << c.name;
        EXPECT_FALSE(file->read_file(wxString::FromUTF8(path.string()))) << c.name;
        // Two records, one from check_file and one from read_file: each reports the refusal
        // itself, with the full path.
        EXPECT_EQ(keystone_file_logged(log, "M016: Cannot read keystone file " + path.string()), 2) << c.name;
        // The element from before is still listed, so the list may be emptied only once the file
        // has been found readable.
        EXPECT_EQ(list_names(), std::vector<std::string>{"kept"}) << c.name;
        EXPECT_EQ(keystone_host->undo_records, 0) << c.name;
        EXPECT_TRUE(setup.applied.empty());
    }
}

// A file the check refuses changes nothing; one it lets through may still
// fail part-way (earlier elements stay, as above). Every failure is coded.
TEST_F(keystone_file_test, MutatedFilesAreReadOrRefusedWithACodeAndARefusedCheckChangesNothing) {
    const std::string valid_text =
        keystone_file_text("Version=\"5014\"", keystone_file_warp_text("A") + keystone_file_warp_text("B"));
    const wxString valid = wxString::FromUTF8(fixture("valid.kvnkeystone2", valid_text).string());
    // Reading the unchanged text first shows that the starting point is good and puts A and B in
    // the list. Later rounds return to this state by reading it again.
    ASSERT_TRUE(file->read_file(valid));
    const wxString saved = wxString::FromUTF8((home.root() / "saved.kvnkeystone2").string());
    const kvn_test::kvn_xml_mutations mutations(5, valid_text);
    for (int n = 0; n < kvn_test::kvn_xml_mutations::case_count; ++n) {
        reset_error_session();
        // The current list is saved afresh in each round, because a round may have loaded valid
        // again and so made new elements. The comparison at the end is then against the state
        // right before this mutation.
        ASSERT_TRUE(file->write_file(saved));
        const std::string before = kvn_test::read_file(saved.utf8_string());
        const std::string name = "case_" + std::to_string(n) + ".kvnkeystone2";
        const wxString path = wxString::FromUTF8(fixture(name, mutations.text(n)).string());
        const kvn_test::log_recorder log;
        // Both calls run whatever the check says, because the outcome is judged from the pair. If
        // the read worked, valid is loaded again. If only the check passed, the read may have
        // changed the list part-way, so valid is loaded again and nothing is compared. If both
        // refused, a new save must equal the one from before, byte for byte.
        const bool checked = file->check_file(path);
        const bool read = file->read_file(path);
        std::filesystem::remove(path.utf8_string());
        if (read) {
            ASSERT_TRUE(file->read_file(valid));
            continue;
        }
        // A failed read has to leave at least one error in the log. Those of check_file are in the
        // same recorder, so every error from either call must carry a code.
        const std::vector<std::string> errors = log.texts(wxLOG_Error);
        ASSERT_FALSE(errors.empty()) << "case " << n;
        for (const std::string& error : errors)
            ASSERT_TRUE(kvn_test::kvn_xml_mutations::coded(error)) << "case " << n << ": " << error;
        if (checked) {
            ASSERT_TRUE(file->read_file(valid));
            continue;
        }
        ASSERT_TRUE(file->write_file(saved));
        ASSERT_EQ(kvn_test::read_file(saved.utf8_string()), before) << "case " << n << ": refused, yet changed";
    }
}

TEST_F(keystone_file_test, FailurePartWayReportsAndKeepsEarlierElements) {
    // A maker that throws stands for an element that can't be loaded. The exception must not leave
    // read_file, which is expected to log its text once and answer false.
    keystone_host->factory.register_kind(
        "Keystone2ElementSoftedge",
        [](kvn_keystone2element_registry&, kvn_keystone_editor_link&) -> kvn_keystone2element& {
            throw std::runtime_error("LS002: Cannot load keystone element. Possibly corrupted file.");
        });
    const std::string text =
        keystone_file_text("Version=\"5014\"",
                           "<Keystone2ElementSoftedge/>" + keystone_file_warp_text("A") + keystone_file_warp_text("B"));
    const kvn_test::log_recorder log;
    EXPECT_FALSE(file->read_file(wxString::FromUTF8(fixture("broken.kvnkeystone2", text).string())));
    EXPECT_EQ(keystone_file_logged(log, "LS002: Cannot load keystone element."), 1);
    // The failing soft edge is first in the file, yet A and B are both in the list, because the
    // plain elements are read first. What was loaded before the failure is not taken back.
    EXPECT_EQ(list_names(), (std::vector<std::string>{"A", "B"}));
    // Unlike a read that succeeds, this one records no undo state, although it has changed the
    // list.
    EXPECT_EQ(keystone_host->undo_records, 0);
}

TEST_F(keystone_file_test, SaveLoadSaveWritesTheSameKeepingUnbuiltKindsAndAppliesTheStoredLayout) {
    keystone_host->build_softedges();
    // Grabbers read back pixels through GL: this host makes none.
    keystone_host->factory.register_kind("Keystone2Grabber_DMX", {});
    // With an empty maker the kind is known but can't be made, so its nodes take the way of kept
    // ones: not in the list, but written back on a save.
    keystone_host->factory.register_kind("Keystone2Element3D", {});
    const std::string grabber =
        "<Keystone2Grabber_DMX universe=\"3\" channel=\"17\"><Keystone2Element keystone_element_name=\"G\" />"
        "</Keystone2Grabber_DMX>";
    const std::string blacklevel = "<Keystone2Element3D level=\"0.25\" />";
    // The order here is on purpose not the one a save uses: the 3D element comes first and the
    // plain one after the soft edge. The layout node stands among the elements, before the two
    // members.
    const std::string text = keystone_file_text(
        "Version=\"5014\"", blacklevel + "<Keystone2ElementSoftedge>" + keystone_file_warp_text("S") +
                                "</Keystone2ElementSoftedge>" + keystone_file_warp_text("W") + grabber +
                                "<TSOGeneralInfo monitors=\"1\" />");
    // Off, so that the saves must leave out TSOGeneralInfo, while the read below must still apply
    // the one stored in the file.
    file->save_output_layout = false;
    const kvn_test::log_recorder log;
    EXPECT_TRUE(file->check_file(wxString::FromUTF8(fixture("venue.kvnkeystone2", text).string())));
    // check_file has to find the file good without passing its layout on. The entry expected
    // further down can then come only from read_file.
    EXPECT_TRUE(setup.applied.empty()) << "a check changes nothing";
    ASSERT_TRUE(file->read_file(wxString::FromUTF8(fixture("venue.kvnkeystone2", text).string())))
        << (log.records().empty() ? std::string() : log.records().back().text);
    EXPECT_EQ(setup.applied, std::vector<std::string>{"1"}) << "applied whatever the layout setting";
    EXPECT_EQ(list_names(), (std::vector<std::string>{"W", "S"}));
    // The grabber and the 3D element, which is why the list above has just W and S.
    EXPECT_EQ(file->kept_node_count(), 2u);

    const std::filesystem::path first = home.root() / "first.kvnkeystone2";
    const std::filesystem::path second = home.root() / "second.kvnkeystone2";
    ASSERT_TRUE(file->write_file(wxString::FromUTF8(first.string())));
    // The second save is made from what the first one wrote. Kept nodes have to be replaced by
    // this read, as the list is: if they were added to the earlier two, the second file would hold
    // four and differ from the first.
    ASSERT_TRUE(file->read_file(wxString::FromUTF8(first.string())));
    ASSERT_TRUE(file->write_file(wxString::FromUTF8(second.string())));
    const std::string saved = kvn_test::read_file(first);
    EXPECT_EQ(keystone_file_renumbered(saved), keystone_file_renumbered(kvn_test::read_file(second)));
    // A second parser, outside this program, has to accept the file as well. The xmllint command
    // must be on the path, since the shell gives a non-zero result when it can't find it.
    EXPECT_EQ(std::system(("xmllint --noout '" + first.string() + "' 2>/dev/null").c_str()), 0) << saved;

    TiXmlDocument document;
    document.Parse(saved.c_str());
    ASSERT_NE(document.RootElement(), nullptr);
    // Saved by kind and not in the order read: the grabber now stands before the 3D element, and
    // both come after the built elements and before the members.
    EXPECT_EQ(keystone_file_child_names(*document.RootElement()),
              (std::vector<std::string>{"Keystone2Element", "Keystone2ElementSoftedge", "Keystone2Grabber_DMX",
                                        "Keystone2Element3D", "Bitmask", "AnimationController"}));
    // Both nodes go through the same printer, so indentation and the spacing of tags can't make a
    // difference. What is compared is names, attributes with their order, and children.
    TiXmlPrinter printer;
    document.RootElement()->FirstChildElement("Keystone2Grabber_DMX")->Accept(&printer);
    TiXmlDocument original;
    original.Parse(grabber.c_str());
    TiXmlPrinter original_printer;
    original.RootElement()->Accept(&original_printer);
    EXPECT_EQ(printer.Str(), original_printer.Str()) << "kept as it was read";
}

}  // namespace

namespace {

using keystone2_file_test = kvn_test::keystone2_editor_test;

TEST_F(keystone2_file_test, EditorSavesAndReadsItsMappingAndOneUndoBringsTheEarlierListBack) {
    const std::filesystem::path path = home.root() / "venue.kvnkeystone2";
    keystone->create_grid(2, 1, false, false);
    keystone->store_undo_state(0);
    ASSERT_TRUE(keystone->write_file(wxString::FromUTF8(path.string())));

    // Replaces the two saved elements by a single one, so that the read, and later the undo, each
    // show up as a change in the number of elements.
    keystone->create_grid(1, 1, false, false);
    keystone->store_undo_state(0);
    EXPECT_EQ(element_names(), std::vector<std::string>{"Element 1"});
    ASSERT_TRUE(keystone->read_file(wxString::FromUTF8(path.string())));
    EXPECT_EQ(element_names(), (std::vector<std::string>{"Element 1", "Element 2"}));
    // The single element of the 1 by 1 grid sits at 0.5, as the check after the undo shows. The
    // first of two side by side must be elsewhere, so 0.5 here would mean that the stored places
    // were lost.
    EXPECT_NE(keystone->elements().front().target()->get_element_position().first, 0.5)
        << "the loaded elements keep their places";

    // One step has to take back the whole read and bring the one-element list with its position.
    history.undo_last();
    ASSERT_EQ(keystone->elements().size(), 1u);
    EXPECT_NEAR(keystone->elements().front().target()->get_element_position().first, 0.5, 1e-6);

    const kvn_test::log_recorder log;
    const std::filesystem::path words = home.root() / "words.kvnkeystone2";
    kvn_test::write_file(words, "no xml");
    // A refused file is reported once and leaves the list that the undo brought back.
    EXPECT_FALSE(keystone->load_from(wxString::FromUTF8(words.string())));
    EXPECT_EQ(keystone_file_logged(log, "M016: Cannot read keystone file"), 1);
    EXPECT_EQ(keystone->elements().size(), 1u);
}

TEST_F(keystone2_file_test, AFinishedShowLoadFreesTheElementsOnlyUndoKeptWithTheirPivots) {
    const std::filesystem::path path = home.root() / "venue.kvnkeystone2";
    keystone->create_grid(2, 1, false, false);
    keystone->bitmask().set_size(8, 8);
    keystone->store_undo_state(0);
    ASSERT_TRUE(keystone->write_file(wxString::FromUTF8(path.string())));
    // These pointers are used as probes: they don't keep the element or its pivots alive, and they
    // turn false once their target is gone.
    const kvn_wptr<kvn_keystone2element> earlier = keystone->elements().front();
    std::vector<kvn_wptr<kvn_keystone2pivot>> earlier_pivots;
    earlier.target()->get_pivots(earlier_pivots);
    ASSERT_FALSE(earlier_pivots.empty());

    ASSERT_TRUE(keystone->read_file(wxString::FromUTF8(path.string())));
    EXPECT_TRUE(earlier) << "the list before the load is kept for undo";
    // A show load empties the undo history, then tells its parts.
    history.clear_all();
    // Emptying the history removes the last use of the earlier elements, but this call must not
    // free them yet. The checks before and after update() fix the moment at which it happens.
    keystone->show_load_finished();
    EXPECT_TRUE(earlier) << "freed at the next update, where the main GL context is current";
    keystone->update();
    EXPECT_FALSE(earlier);
    for (const kvn_wptr<kvn_keystone2pivot>& pivot : earlier_pivots) EXPECT_FALSE(pivot);
    ASSERT_TRUE(keystone->bitmask().element()) << "the mask's element, in no list, stays";
    // Each pivot still registered must belong to the mask's element or to a listed one. An element
    // freed without its pivots would leave some whose owner is not in this set.
    std::set<const kvn_keystone2pivot_owner*> owners{keystone->bitmask().element().get()};
    for (const kvn_wptr<kvn_keystone2element>& element : keystone->elements()) owners.insert(element.get());
    for (const auto& pivot : keystone->pivot_registry().pivots()) EXPECT_TRUE(owners.contains(pivot->get_owner()));
    EXPECT_EQ(element_names(), (std::vector<std::string>{"Element 1", "Element 2"}));

    // Undo still works from the list as it is: one change, one undo back.
    keystone->create_grid(1, 1, false, false);
    keystone->store_undo_state(0);
    history.commit_pending();
    // The history was emptied after the load, so this undo must land on the two loaded elements,
    // and neither on an empty list nor on one from before the load.
    history.undo_last();
    EXPECT_EQ(element_names(), (std::vector<std::string>{"Element 1", "Element 2"}));
}

}  // namespace

namespace {

using keystone2_animation_file_test = kvn_test::keystone2_editor_test;

TEST_F(keystone2_animation_file_test, AnimatedPivotsAndTheirStatesComeBackWithTheFile) {
    const std::filesystem::path path = home.root() / "animated.kvnkeystone2";
    keystone->create_grid(1, 1, false, false);
    kvn_keystone2element& element = *keystone->elements().front().target();
    // The last pivot of a 2 by 2 element, taken by index so that the same one can be found in the
    // loaded element. The reference stays with the earlier element after the read.
    kvn_keystone2pivot& corner = *element.pivots.at(3).get();
    kvn_animationcontroller& controller = keystone->animation_controller();
    controller.set_title("sunrise");
    controller.add_animateable(&corner);
    corner.set_position_xy(0.0f, 0.0f);
    controller.store_state(0);
    corner.set_position_xy(0.4f, 0.2f);
    controller.store_state(1);
    ASSERT_TRUE(keystone->write_file(wxString::FromUTF8(path.string())));

    kvn_shell::set_engine_time(777.0);
    ASSERT_TRUE(keystone->read_file(wxString::FromUTF8(path.string())));
    kvn_keystone2element& loaded = *keystone->elements().front().target();
    // Different addresses show that the read made a new element, so finding loaded_corner in the
    // set below can't be a match with the old pivot.
    ASSERT_NE(&loaded, &element);
    kvn_keystone2pivot& loaded_corner = *loaded.pivots.at(3).get();
    EXPECT_EQ(controller.animation_set().count(&loaded_corner), 1u) << "found again among the loaded pivots";
    EXPECT_TRUE(corner.get_states().empty()) << "the earlier set's states are cleared; the pivot stays in it";
    EXPECT_EQ(controller.get_title(), "sunrise");

    // Halfway between the stored states (0, 0) and (0.4, 0.2) is (0.2, 0.1). The loaded pivot can
    // only reach it if both states came back from the file.
    controller.setValue(0.5f);
    controller.update();
    EXPECT_NEAR(loaded_corner.get_x(), 0.2, 1e-6);
    EXPECT_NEAR(loaded_corner.get_y(), 0.1, 1e-6);
}

}  // namespace
