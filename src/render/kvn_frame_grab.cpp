/*
 * Turns one pending request into a PNG file in two steps that may lie frames apart. A request only
 * stores its values; the next grab clears it, works out the path and hands the texture to
 * save_png, which reads the pixels back from GL, cuts them if the section has a size, and encodes
 * them. Each picture is owned by a unique_ptr with a FreeImage deleter, so the early returns free
 * it too.
 */
#include "render/kvn_frame_grab.h"

#include <FreeImage.h>

#include <algorithm>
#include <memory>

#include <wx/filename.h>

#include "foundation/report/kvn_report.h"

namespace {

struct grab_bitmap_unloader {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using grab_bitmap = std::unique_ptr<FIBITMAP, grab_bitmap_unloader>;

// The texture's level 0 as a 24-bit picture (null without pixels).
grab_bitmap grab_read_texture(GLuint texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    // A level without storage reports size 0 and gives a null picture, as a failed allocation
    // does.
    grab_bitmap bitmap(width > 0 && height > 0 ? FreeImage_Allocate(width, height, 24) : nullptr);
    if (bitmap) {
        // The picture's rows are 4-byte aligned and bottom-up like GL's,
        // and BGR is its 24-bit order: the rows go in as read.
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        // A row of 5 pixels is 15 bytes and takes 16 with this alignment. Row length and skips are
        // zeroed because values left by other code would shift the rows.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        GLint pack_buffer = 0;
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack_buffer);
        // With a pack buffer bound, glGetTexImage would take the pointer for an offset into that
        // buffer.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGR, GL_UNSIGNED_BYTE, FreeImage_GetBits(bitmap.get()));
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack_buffer));
        glPopClientAttrib();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return bitmap;
}

// The part of picture inside area (null when none is).
grab_bitmap grab_cut(FIBITMAP* picture, const kvn_frame_grab::section& area) {
    const long long width = FreeImage_GetWidth(picture);
    const long long height = FreeImage_GetHeight(picture);
    const long long left = std::max<long long>(0, area[0]);
    const long long top = std::max<long long>(0, area[1]);
    // Summed in 64 bits, since x plus width can pass the int range. On a 1920x1080 picture the
    // section -10, 20, 50, 30 gives left 0, top 20, right 40, bottom 50: a 40x30 cut.
    const long long right = std::min<long long>(width, static_cast<long long>(area[0]) + area[2]);
    const long long bottom = std::min<long long>(height, static_cast<long long>(area[1]) + area[3]);
    if (right <= left || bottom <= top) return nullptr;
    return grab_bitmap(FreeImage_Copy(picture, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                                      static_cast<int>(bottom)));
}

}  // namespace

// There is one slot: a second request before the grab replaces the first.
void kvn_frame_grab::request(const wxString& name, const section& part, kvn_grab_caller who) {
    file = name;
    area = part;
    caller = who;
    requested = true;
}

void kvn_frame_grab::grab(GLuint texture, const wxString& directory, std::int32_t frame_number) {
    if (!requested) return;
    requested = false;
    const wxString path = file_path(file, caller, directory, frame_number);
    // Without a screenshot folder only the operator's absolute path is a
    // place to write to: a bare name would land in whatever folder is current.
    const bool placed = !directory.empty() || path == file;
    if (!placed || !save_png(texture, area, path)) KVN_INFO("S045: Cannot write the frame grab " + path);
}

wxString kvn_frame_grab::file_path(const wxString& name, kvn_grab_caller who, const wxString& directory,
                                   std::int32_t frame_number) {
    const wxFileName given(name);
    if (who == kvn_grab_caller::operator_command && !name.empty() && given.IsAbsolute()) return name;
    wxString base = given.GetName();
    if (base.empty()) base = wxString::Format("Kovanta_Frame_%d", static_cast<int>(frame_number));
    return wxFileName(directory, base, "png").GetFullPath();
}

bool kvn_frame_grab::save_png(GLuint texture, const section& part, const wxString& path) {
    const grab_bitmap picture = grab_read_texture(texture);
    if (!picture) return false;
    grab_bitmap cut;
    if (part[2] > 0 && part[3] > 0) {
        cut = grab_cut(picture.get(), part);
        // A section wholly outside the picture fails the save instead of falling back to the whole
        // picture.
        if (!cut) return false;
    }
    FIBITMAP* saved = cut ? cut.get() : picture.get();
    // The format is fixed, so an operator's path ending in .jpg is kept but still receives PNG
    // data.
    return FreeImage_Save(FIF_PNG, saved, static_cast<const char*>(path.fn_str()), PNG_DEFAULT) != 0;
}
