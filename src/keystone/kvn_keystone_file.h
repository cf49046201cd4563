// kvn_keystone_file: the keystone file "*.kvnkeystone2" of the keystone
// editor, its writer and its reader.
//
// The file is XML without a declaration: the root "KovantaKeystone2File"
// with "Version" 5014 holds, in this order, every element of the editor's
// list in list order (output proxies are not stored), the nodes of element
// kinds this program does not build yet exactly as they were read, the
// editor's "Bitmask" and "AnimationController", and, while the save output
// layout setting is on, the output-window set-up "TSOGeneralInfo".
//
// A read replaces the element list by the file's elements grouped by kind
// (plain warp, DMX grabber, Art-Net grabber, 3D, black level, soft edge;
// file order within a kind), maps the kinds of older files by their "type"
// (5 and 6 soft edge, 8 DMX grabber, 10 Art-Net grabber, 7 and 9 skipped
// with M015), loads the bitmask and the animation states, applies a stored
// output-window set-up and records one undo step. Rendering is blocked for
// the whole read.
//
// GUI thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

class kvn_keystone_file_host;
class kvn_keystone_window_setup_link;
class TiXmlDocument;
class TiXmlElement;

class kvn_keystone_file {
public:
    static constexpr std::int32_t file_version = 5014;
    static constexpr const char* root_name = "KovantaKeystone2File";
    // The largest keystone file read; meshes of many points stay far below.
    static constexpr std::size_t max_file_bytes = std::size_t{256} << 20;

    // The editor outlives the file.
    explicit kvn_keystone_file(kvn_keystone_file_host& editor);
    ~kvn_keystone_file();
    kvn_keystone_file(const kvn_keystone_file&) = delete;
    kvn_keystone_file& operator=(const kvn_keystone_file&) = delete;

    // The program's output-window set-up (null takes it back); it outlives
    // its use here.
    void set_window_setup(kvn_keystone_window_setup_link* setup) { window_setup_ = setup; }

    // Whether a written file carries the output-window set-up, and with it
    // the monitor positions.
    bool save_output_layout = false;
    bool save_monitor_positions = false;

    // Writes the file in one step (the old file stays whole when it fails).
    // Any failure reports "Could not save keystone" and answers false.
    bool write_file(const wxString& path);
    // Appends the root element with its children to document.
    void write_xml(TiXmlDocument& document);

    // Reads a file into the editor. A missing, unreadable or non-XML file,
    // or one without the root, reports "M016: Cannot read keystone file
    // <path>", answers false and changes nothing. A failure while loading
    // is reported and answers false; the elements loaded before it stay.
    bool read_file(const wxString& path);
    // Whether read_file would take the file: reports M016 as it would and
    // answers false for a file it refuses; changes nothing.
    bool check_file(const wxString& path) const;
    // Replaces the editor's mapping by the document's; nothing without the
    // root. Throws what an element's making or loading throws.
    void read_xml(const TiXmlDocument& document);
    // Loads every child of root stored under name (with the older kinds'
    // mapping) and appends the new elements.
    void load_elements_named(const TiXmlElement& root, const std::string& name);

    // The nodes of kinds not built, kept from the last read.
    std::size_t kept_node_count() const { return kept_nodes_.size(); }

private:
    // The kind name of one node read under name; empty to skip the node.
    static std::string stored_kind_of(const TiXmlElement& node, const std::string& name);
    void warn_about_version(const TiXmlElement& root) const;
    void apply_stored_window_setup(const TiXmlElement& root);

    kvn_keystone_file_host& editor_;
    kvn_keystone_window_setup_link* window_setup_ = nullptr;
    std::vector<std::unique_ptr<TiXmlElement>> kept_nodes_;
    // The engine time in milliseconds when the running read began.
    std::int32_t load_mode_ = 0;
};
