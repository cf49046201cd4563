// The keystone file tests' editor: the element fake editor's list and
// registry behind the file's host, with the element factory, a soft-edge
// kind made for the tests (its own element around the plain element's),
// "Bitmask" and "AnimationController" members that record what they read,
// an undo counter and an output-window set-up that records what it applied.
#pragma once
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone_element_factory.h"
#include "keystone/kvn_keystone_element_fixture.h"
#include "keystone/kvn_keystone_file.h"
#include "keystone/kvn_keystone_file_host.h"
#include "keystone/outputs/kvn_keystone_window_setup_link.h"
#include "support/kvn_test_env.h"

namespace kvn_test {

// A soft edge as the stored kinds nest the plain element.
class file_test_softedge : public kvn_keystone2element {
public:
    using kvn_keystone2element::kvn_keystone2element;
    // The plain element writes itself into holder first, since InsertEndChild puts a copy of the
    // node into the parent and later changes to holder would not reach it.
    void store_xml(TiXmlNode* parent) override {
        TiXmlElement holder("Keystone2ElementSoftedge");
        holder.SetAttribute("edge", "left");
        kvn_keystone2element::store_xml(&holder);
        parent->InsertEndChild(holder);
    }
    // Reads both shapes: the nested one that store_xml writes, and a node that holds the plain
    // element's attributes and pivots directly, which is passed on as it is when there is no inner
    // Keystone2Element.
    void load_xml(const TiXmlElement* element, std::int32_t mode) override {
        const TiXmlElement* inner = element->FirstChildElement("Keystone2Element");
        kvn_keystone2element::load_xml(inner ? inner : element, mode);
    }
};

// This host has no element list of its own. It reads and changes the one in link_, so a test sees
// the result of a file read in the fake editor, and the fake editor must outlive this object.
class file_test_editor : public kvn_keystone_file_host {
public:
    explicit file_test_editor(fake_keystone_editor& link) : link_(link), factory(link.registry, link) {}

    std::vector<kvn_wptr<kvn_keystone2element>> file_elements() const override {
        std::vector<kvn_wptr<kvn_keystone2element>> list;
        for (kvn_keystone2element* element : link_.elements) list.emplace_back(element);
        return list;
    }
    // Only the list is emptied. The registry that made the elements is not touched here.
    void clear_elements() override { link_.elements.clear(); }
    void append_element(const kvn_wptr<kvn_keystone2element>& element) override {
        link_.elements.push_back(element.get());
    }
    kvn_wptr<kvn_keystone2element> create_element_by_xml_name(const std::string& name) override {
        return factory.create(name);
    }
    void store_member_xml(TiXmlElement& root) override {
        TiXmlElement bitmask("Bitmask");
        bitmask.SetAttribute("width", 64);
        root.InsertEndChild(bitmask);
        TiXmlElement controller("AnimationController");
        controller.SetAttribute("animationtitle", "(title)");
        root.InsertEndChild(controller);
    }
    void load_member_xml(const TiXmlElement& root, std::int32_t /*load_mode*/) override {
        // Cleared on each call, so the vector tells of the last read alone. The names are pushed
        // in this fixed order whatever order the file has them in.
        members_read.clear();
        if (root.FirstChildElement("Bitmask")) members_read.push_back("Bitmask");
        if (root.FirstChildElement("AnimationController")) members_read.push_back("AnimationController");
    }
    // Counts the calls and stores no state. A successful read is expected to add one, a failed
    // read none.
    void store_undo_state(std::int32_t /*force*/) override { ++undo_records; }

    // Soft edges are made as file_test_softedge.
    void build_softedges() {
        // Must run before a test reads a soft edge that it expects in the list. The maker creates
        // the element through the registry it is given and returns a reference, and the file's
        // load then fills in what was stored over these default rectangles and the 2 pivots per
        // side.
        factory.register_kind(
            "Keystone2ElementSoftedge",
            [](kvn_keystone2element_registry& registry, kvn_keystone_editor_link& editor) -> kvn_keystone2element& {
                return registry.create<file_test_softedge>(editor,
                                                           t_kvn_keystone2element_base::rect4{-0.5f, -0.5f, 0.5f, 0.5f},
                                                           t_kvn_keystone2element_base::rect4{0.0f, 0.0f, 1.0f, 1.0f},
                                                           2, 10, kvn_keystone2element::type_softedge);
            });
    }

    fake_keystone_editor& link_;
    kvn_keystone_element_factory factory;
    std::vector<std::string> members_read;
    int undo_records = 0;
};

// Turns the monitor choice into "1" or "0" on writing and records that text on applying, so a test
// can tell both that a layout was applied and which one it was.
struct file_test_window_setup : kvn_keystone_window_setup_link {
    TiXmlElement window_setup_to_xml(bool include_monitors) override {
        TiXmlElement general("TSOGeneralInfo");
        general.SetAttribute("monitors", include_monitors ? 1 : 0);
        return general;
    }
    void apply_window_setup(const TiXmlDocument& document) override {
        const TiXmlElement* general = document.FirstChildElement("TSOGeneralInfo");
        // An applied document without a TSOGeneralInfo at its top level is recorded as "(none)",
        // so even that call leaves an entry. An empty vector therefore means that nothing was
        // applied.
        applied.push_back(general ? general->Attribute("monitors") : "(none)");
    }
    std::vector<std::string> applied;
};

class keystone_file_test : public keystone_element_test {
protected:
    // Each step needs the one before: the base makes editor, the host keeps a reference to it, and
    // the file is built on the host.
    void SetUp() override {
        keystone_element_test::SetUp();
        keystone_host = std::make_unique<file_test_editor>(*editor);
        file = std::make_unique<kvn_keystone_file>(*keystone_host);
        file->set_window_setup(&setup);
    }
    // Takes things down in the reverse order, so that neither the file nor the host is left with a
    // reference to something already destroyed.
    void TearDown() override {
        file.reset();
        keystone_host.reset();
        keystone_element_test::TearDown();
    }

    // A warp element named name in the list.
    kvn_keystone2element& named_element(const char* name, int type = kvn_keystone2element::type_plain) {
        kvn_keystone2element& made =
            editor->make_element({-0.5f, -0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 1.0f, 1.0f}, 2, 10, type);
        // The name is what list_names() answers, so tests can tell elements and their order apart
        // without comparing pointers.
        made.keystone_element_name = name;
        return made;
    }
    std::vector<std::string> list_names() const {
        std::vector<std::string> names;
        for (const kvn_keystone2element* element : editor->elements)
            names.push_back(element->keystone_element_name.utf8_string());
        return names;
    }
    // Writes text as a file of the test's home and answers its path.
    std::filesystem::path fixture(const std::string& name, const std::string& text) {
        const std::filesystem::path path = home.root() / name;
        write_file(path, text);
        return path;
    }

    // Held by value and given to the file as a pointer. TearDown resets the file before the
    // fixture's members go, so the pointer stays valid for as long as the file has it.
    file_test_window_setup setup;
    std::unique_ptr<file_test_editor> keystone_host;
    std::unique_ptr<kvn_keystone_file> file;
};

}  // namespace kvn_test
