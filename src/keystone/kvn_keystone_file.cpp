/*
 * Turns the editor's mapping into an XML document and back. Writing collects the elements, the
 * kept nodes, the editor's members and the optional window set-up under one root, and only then
 * opens the file. Reading parses and checks the document first, then clears the editor and makes
 * elements name by name through the host. Nodes the host cannot make are held in memory between a
 * read and the next write, which is how they survive a round trip.
 */
#include "keystone/kvn_keystone_file.h"

#include <tinyxml.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "foundation/desktop/kvn_render_blocking.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/xml/kvn_xml_document_reader.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone_element_factory.h"
#include "keystone/kvn_keystone_file_host.h"
#include "keystone/outputs/kvn_keystone_window_setup_link.h"
#include "platform/kvn_atomic_file_writer.h"
#include "widgets/undo/undo_suspend_scope.h"

namespace {

// The attribute as a decimal integer (an optional minus, then digits only).
std::optional<long long> keystone_file_decimal_attribute(const TiXmlElement& element, const char* name) {
    const char* text = element.Attribute(name);
    // A missing and an empty attribute both count as no value.
    if (!text || !*text) return std::nullopt;
    const std::string value(text);
    long long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars stops at the first character that does not fit, so the end must be reached too:
    // "5a" would otherwise pass as 5. Numbers too large for the type are refused as well.
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return number;
}

bool keystone_file_is_proxy(const kvn_keystone2element& element) {
    return element.get_type() == kvn_keystone2element::type_monitor_proxy ||
           element.get_type() == kvn_keystone2element::type_outputwindow_proxy;
}

std::int32_t keystone_file_load_mode() { return static_cast<std::int32_t>(kvn_shell::engine_time_ms()); }

// Loads the document at path; a missing, unreadable, oversized, too deeply
// nested or non-XML file or one without the root is reported (M016) and
// answers false.
bool keystone_file_load(TiXmlDocument& document, const wxString& path) {
    std::string why =
        kvn_xml_document_reader::load_file(path.utf8_string(), kvn_keystone_file::max_file_bytes, document);
    // An empty reason means the parser was content; the root element is still required.
    if (why.empty() && document.FirstChildElement(kvn_keystone_file::root_name)) return true;
    if (why.empty()) {
        why = "it has no ";
        why += kvn_keystone_file::root_name;
        why += " element";
    }
    KVN_ERROR("M016: Cannot read keystone file " + path + ": " + wxString::FromUTF8(why));
    return false;
}

}  // namespace

kvn_keystone_file::kvn_keystone_file(kvn_keystone_file_host& editor) : editor_(editor) {}

// Defined here because destroying the kept nodes needs the complete TiXmlElement, which the header
// only declares.
kvn_keystone_file::~kvn_keystone_file() = default;

bool kvn_keystone_file::write_file(const wxString& path) {
    try {
        TiXmlDocument document;
        // The whole document is built before the writer exists, so an element that throws while
        // storing itself does not reach the file.
        write_xml(document);
        TiXmlPrinter printer;
        document.Accept(&printer);
        kvn_atomic_file_writer writer{std::filesystem::path(path.utf8_string())};
        if (!writer.stream()) return false;
        const std::string& text = printer.Str();
        // A short write leaves before commit is called.
        if (std::fwrite(text.data(), 1, text.size(), writer.stream()) != text.size()) return false;
        return writer.commit();
    } catch (const std::exception& error) {
        KVN_ERROR("Could not save keystone: " + wxString::FromUTF8(error.what()));
        return false;
    }
}

void kvn_keystone_file::write_xml(TiXmlDocument& document) {
    // The unique_ptr frees the half-built tree if an element throws; LinkEndChild at the end takes
    // over ownership.
    auto root = std::make_unique<TiXmlElement>(root_name);
    root->SetAttribute("Version", file_version);
    for (const kvn_wptr<kvn_keystone2element>& element : editor_.file_elements()) {
        kvn_keystone2element* stored = element.get();  // an empty entry throws "Null pointer"
        if (!keystone_file_is_proxy(*stored)) stored->store_xml(root.get());
    }
    // InsertEndChild copies the node, so the kept ones remain available for the next save.
    for (const std::unique_ptr<TiXmlElement>& kept : kept_nodes_) root->InsertEndChild(*kept);
    editor_.store_member_xml(*root);
    if (save_output_layout && window_setup_)
        root->InsertEndChild(window_setup_->window_setup_to_xml(save_monitor_positions));
    document.LinkEndChild(root.release());
}

bool kvn_keystone_file::check_file(const wxString& path) const {
    TiXmlDocument document;
    return keystone_file_load(document, path);
}

bool kvn_keystone_file::read_file(const wxString& path) {
    render_block_scope blocked;
    TiXmlDocument document;
    if (!keystone_file_load(document, path)) return false;
    try {
        {
            // The suspension must end before store_undo_state, so that the read leaves one step
            // instead of one per element. If loading throws, that step is not recorded.
            undo_suspend_scope quiet;
            read_xml(document);
        }
        editor_.store_undo_state(0);
        return true;
    } catch (const std::exception& error) {
        KVN_ERROR(wxString::FromUTF8(error.what()));
        return false;
    }
}

void kvn_keystone_file::read_xml(const TiXmlDocument& document) {
    const TiXmlElement* root = document.FirstChildElement(root_name);
    // Tested before anything is cleared, so a document without the root leaves the mapping as it
    // was.
    if (!root) return;
    warn_about_version(*root);
    editor_.clear_elements();
    // Nodes kept from an earlier file must not be written into this one.
    kept_nodes_.clear();
    // One load mode for the whole read: the animation controller finds the
    // pivots by the identifiers they were stored with under it.
    load_mode_ = keystone_file_load_mode();
    // One pass per name groups the elements: with plain warps ahead of soft edges, a file holding
    // warp A, soft edge B, warp C loads as A, C, B.
    for (const char* name : kvn_keystone_element_factory::stored_names()) load_elements_named(*root, name);
    editor_.load_member_xml(*root, load_mode_);
    apply_stored_window_setup(*root);
}

// A node of an older kind takes its place by the name it is stored under, not by the kind it is
// mapped to.
void kvn_keystone_file::load_elements_named(const TiXmlElement& root, const std::string& name) {
    for (const TiXmlElement* node = root.FirstChildElement(name.c_str()); node;
         node = node->NextSiblingElement(name.c_str())) {
        const std::string kind = stored_kind_of(*node, name);
        // A skipped node is not kept either, so the next save leaves it out.
        if (kind.empty()) continue;
        const kvn_wptr<kvn_keystone2element> made = editor_.create_element_by_xml_name(kind);
        kvn_keystone2element* element = made.target();
        if (!element) {
            // A full copy under its stored name and attributes, needed because the parsed document
            // does not outlive the read.
            kept_nodes_.push_back(std::make_unique<TiXmlElement>(*node));
            continue;
        }
        // Loading comes before appending, so an element whose loading throws is not appended.
        element->load_xml(node, load_mode_);
        editor_.append_element(made);
    }
}

std::string kvn_keystone_file::stored_kind_of(const TiXmlElement& node, const std::string& name) {
    const std::optional<long long> legacy = keystone_file_decimal_attribute(node, "type");
    // Without a readable "type" from 5 to 10 the node's own name decides. A node with type 6
    // becomes a soft edge whatever its name.
    if (!legacy || *legacy < 5 || *legacy > 10) return name;
    switch (*legacy) {
        case 5:
        case 6: return "Keystone2ElementSoftedge";
        case 8: return "Keystone2Grabber_DMX";
        case 10: return "Keystone2Grabber_ARTNET";
        default: KVN_INFO("M015: Warning: V5 keystone element not supported"); return {};
    }
}

void kvn_keystone_file::warn_about_version(const TiXmlElement& root) const {
    const std::optional<long long> version = keystone_file_decimal_attribute(root, "Version");
    // Only a warning: version 5015 is reported and still read, while a missing or malformed
    // version passes without a message.
    if (version && *version > file_version)
        KVN_ERROR(wxString("M014: Warning: keystone file was stored with a higher software version") + ": " +
                  wxString::FromUTF8(root.Attribute("Version")));
}

void kvn_keystone_file::apply_stored_window_setup(const TiXmlElement& root) {
    const TiXmlElement* setup = root.FirstChildElement("TSOGeneralInfo");
    if (!setup || !window_setup_) return;
    // The link takes a document, so the set-up node is copied into one of its own and the source
    // stays unchanged.
    TiXmlDocument copy;
    copy.InsertEndChild(*setup);
    window_setup_->apply_window_setup(copy);
}
