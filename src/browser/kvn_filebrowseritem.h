// kvn_filebrowseritem: one entry of the File Browser panel: a folder, a
// file, a place of the drive view, the parent link "..", or (kind 57) one of
// the user's shortcuts; every other entry is kind 56, by which other widgets
// know dragged browser entries. It keeps its path, its display name, its
// file's record with the size and details texts, and the thumbnail's
// 256 x 256 texture from the texture pool (given back when the entry goes).
// It is the drag source of the panel's selection (dropped_on hands the drop
// to the panel) and, for a folder, the target of dropped paths (drop_files:
// after the panel's question they move into the folder).
//
// The panel makes, draws and destroys the entries. GUI thread only; the
// thumbnail's upload needs the GL context and the texture pool.
#pragma once
#include <GL/glew.h>

#include <cstdint>
#include <set>
#include <string>

#include <wx/string.h>

#include "browser/kvn_fileinfo.h"
#include "widgets/kvn_widget.h"

class kvn_filebrowseritem_owner;

class kvn_filebrowseritem : public virtual kvn_widget {
public:
    static constexpr int kind_entry = 56;
    static constexpr int kind_shortcut = 57;

    // owner outlives the entry.
    kvn_filebrowseritem(kvn_filebrowseritem_owner& owner, bool shortcut);
    ~kvn_filebrowseritem() override;
    kvn_filebrowseritem(const kvn_filebrowseritem&) = delete;
    kvn_filebrowseritem& operator=(const kvn_filebrowseritem&) = delete;

    int get_type_id() const override { return shortcut_ ? kind_shortcut : kind_entry; }

    // Takes the path (UTF-8, "" for the drive view) and sets the display
    // name: ".." for the parent link; for a shortcut "This PC" (translated)
    // for "", else the path; for other entries the last component, or the
    // path itself when it has none ("/"). Forgets the record and its texts
    // and notes whether the path is an existing folder.
    void set_path(const std::string& path, bool parent);
    const std::string& get_path() const { return path_; }
    const std::string& get_shown_name() const { return display_name_; }
    bool is_directory() const { return folder_; }
    bool is_parent() const { return parent_; }
    bool is_shortcut() const { return shortcut_; }

    // While the record is not valid and the entry is no folder: asks the
    // panel for it, and once valid takes its size and details texts. A
    // record with a thumbnail is uploaded once into the entry's texture.
    void update_fileinfo();
    const kvn_fileinfo& get_record() const { return record_; }
    const std::string& get_size_text() const { return size_text_; }
    const std::string& get_details() const { return details_; }
    // The thumbnail's texture; 0 until the thumbnail was uploaded.
    GLuint get_thumbnail_texture() const { return uploaded_ ? texture_ : 0; }

    // Dropped on target: the panel drops its selection there.
    bool dropped_on(const kvn_wptr<kvn_widget>& target, std::uint32_t value) override;
    // Paths dropped here: for a folder entry (not a shortcut; ".." is one)
    // they move into the folder after the panel's question. Always true.
    bool drop_files(const std::set<wxString>& names) override;
    // The floating window under the pointer while the entry is dragged, from
    // a quarter second of holding the button on, not for a folder: the
    // number of selected files and the thumbnail at 80 x 80.
    void draw_drag_preview() override;

private:
    void upload_thumbnail();
    void release_texture();

    kvn_filebrowseritem_owner& owner_;
    const bool shortcut_;
    bool folder_ = false;
    bool parent_ = false;
    std::string path_;
    std::string display_name_;
    std::string size_text_;
    std::string details_;
    kvn_fileinfo record_;
    GLuint texture_ = 0;
    bool uploaded_ = false;
};
