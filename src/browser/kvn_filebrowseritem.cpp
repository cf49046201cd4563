/*
 * Turns a path into what a panel entry shows and moves its thumbnail from memory into a GL
 * texture. set_path starts the entry over; update_fileinfo, called again until the record is
 * valid, fetches it through owner_ and uploads the pixels once. texture_ and uploaded_ are
 * separate on purpose: the texture may survive a change of path and be refilled, while uploaded_
 * says whether its picture belongs to the present path. Drops are checked here and then handed to
 * owner_.
 */
#include "browser/kvn_filebrowseritem.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>

#include "browser/kvn_filebrowser_model.h"
#include "browser/kvn_filebrowseritem_owner.h"
#include "browser/kvn_fileinfo_text.h"
#include "foundation/report/kvn_translation.h"
#include "media/textures/kvn_texture_pool.h"

namespace {

constexpr int thumbnail_side = static_cast<int>(kvn_fileinfo::thumbnail_side);
// How long the button is held before the drag preview shows, in seconds.
constexpr float preview_delay_s = 0.25f;
constexpr float preview_side = 80.0f;

}  // namespace

kvn_filebrowseritem::kvn_filebrowseritem(kvn_filebrowseritem_owner& owner, bool shortcut)
    : owner_(owner), shortcut_(shortcut) {}

kvn_filebrowseritem::~kvn_filebrowseritem() { release_texture(); }

void kvn_filebrowseritem::release_texture() {
    if (texture_ == 0) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The next user of the pooled texture may fill only level 0; with the mipmap filter left on,
    // it would sample this entry's old smaller levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    release_pooled_texture(texture_);
    texture_ = 0;
    uploaded_ = false;
}

void kvn_filebrowseritem::set_path(const std::string& path, bool parent) {
    path_ = path;
    parent_ = parent;
    if (parent) {
        display_name_ = "..";
    } else if (shortcut_) {
        display_name_ = path.empty() ? translate("This PC").utf8_string() : path;
    } else {
        const std::string name = filebrowser_file_name(path);
        display_name_ = name.empty() ? path : name;
    }
    record_ = kvn_fileinfo();
    // texture_ is kept for the next upload. With the flag cleared, get_thumbnail_texture gives 0,
    // so the old file's picture is not shown for the new path.
    uploaded_ = false;
    folder_ = filebrowser_is_folder(path);
    size_text_.clear();
    details_.clear();
}

void kvn_filebrowseritem::update_fileinfo() {
    if (folder_ || path_.empty()) return;
    if (!record_.valid) {
        record_ = owner_.get_fileinfo(path_);
        // The record is still missing, so nothing else changes and the next call asks again.
        if (!record_.valid) return;
        size_text_ = record_.size_text;
        details_ = kvn_fileinfo_text::details(record_);
    }
    if (record_.thumbnail && !uploaded_) upload_thumbnail();
}

void kvn_filebrowseritem::upload_thumbnail() {
    // From the pool, so that it goes back there with the entry.
    if (texture_ == 0)
        texture_ = acquire_pooled_texture(thumbnail_side, thumbnail_side, kvn_texture_usage::kept,
                                          kvn_texture_kind::uncompressed, GL_RGBA8);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows are 256 * 3 = 768 bytes without padding. The alignment is state of the whole context,
    // so it goes back to GL's default of 4 after the upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, thumbnail_side, thumbnail_side, GL_BGR, GL_UNSIGNED_BYTE,
                    record_.thumbnail->data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The minifying filter reads the smaller levels, so they must be rebuilt whenever level 0
    // changes.
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    uploaded_ = true;
}

bool kvn_filebrowseritem::dropped_on(const kvn_wptr<kvn_widget>& target, std::uint32_t /*value*/) {
    if (!target || target.target() == this) return false;
    return owner_.drop_selection_on(target);
}

bool kvn_filebrowseritem::drop_files(const std::set<wxString>& names) {
    if (shortcut_ || !filebrowser_is_folder(path_)) return true;
    std::set<std::string> paths;
    for (const wxString& name : names) paths.insert(name.utf8_string());
    return owner_.drop_paths_on_folder(path_, paths);
}

void kvn_filebrowseritem::draw_drag_preview() {
    // MouseDownDuration is negative while the button is up, so this also returns when nothing is
    // held.
    if (folder_ || ImGui::GetIO().MouseDownDuration[0] < preview_delay_s) return;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // The pivot (0.5, 0) centres the window's top edge under the pointer, 10 pixels below it.
    ImGui::SetNextWindowPos(ImVec2(mouse.x, mouse.y + 10.0f), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    ImGui::Begin("##FileBrowserItemDuringDrag", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::TextUnformatted(kvn_fileinfo_text::drag_count(std::max<std::size_t>(owner_.selection_count(), 1)).c_str());
    // The pixels lie bottom row first, so v runs from 1 at the top to 0 at the bottom to show the
    // picture upright.
    if (const GLuint texture = get_thumbnail_texture(); texture != 0)
        ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)),
                     ImVec2(preview_side, preview_side), ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
    ImGui::End();
}
