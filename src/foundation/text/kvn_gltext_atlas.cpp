#include "foundation/text/kvn_gltext_atlas.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

#include <wx/filename.h>

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/report/kvn_report.h"
#include "foundation/text/kvn_ui_font.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace {

constexpr std::size_t font_buffer_size = 0x100000;  // a larger font file is cut here
constexpr std::size_t atlas_bytes = std::size_t{gltext_atlas_width} * gltext_atlas_height;

static_assert(sizeof(stbtt_bakedchar) == sizeof(gltext_glyph), "glyph records mirror stb_truetype's");

struct atlas_store {
    bool ready = false;
    std::map<int, GLuint> textures;
    std::map<int, gltext_glyph_table> glyphs;
    // Reused by every bake, allocated at the first.
    std::unique_ptr<unsigned char[]> font_data;
    std::unique_ptr<unsigned char[]> bitmap;
};

atlas_store& store() {
    static atlas_store instance;
    return instance;
}

// Reads up to font_buffer_size bytes of the font file into the store.
bool read_atlas_font(const wxString& path) {
    std::FILE* file = std::fopen(path.fn_str(), "rb");
    if (!file) {
        log_info_once("I001: Cannot open font file " + path);
        return false;
    }
    atlas_store& atlases = store();
    if (!atlases.font_data) atlases.font_data = std::make_unique<unsigned char[]>(font_buffer_size);
    const std::size_t read = std::fread(atlases.font_data.get(), 1, font_buffer_size, file);
    std::fclose(file);
    if (read < font_buffer_size) std::fill_n(atlases.font_data.get() + read, font_buffer_size - read, 0);
    return true;
}

gltext_glyph_table bake_glyphs(int size) {
    atlas_store& atlases = store();
    if (!atlases.bitmap) atlases.bitmap = std::make_unique<unsigned char[]>(atlas_bytes);
    stbtt_bakedchar baked[gltext_glyph_count] = {};  // glyphs that do not fit stay zero
    stbtt_BakeFontBitmap(atlases.font_data.get(), 0, static_cast<float>(size), atlases.bitmap.get(),
                         gltext_atlas_width, gltext_atlas_height, 0, gltext_glyph_count, baked);
    gltext_glyph_table table;
    for (int i = 0; i < gltext_glyph_count; ++i) {
        const stbtt_bakedchar& b = baked[i];
        table[i] = gltext_glyph{b.x0, b.y0, b.x1, b.y1, b.xoff, b.yoff, b.xadvance};
    }
    return table;
}

GLuint upload_bitmap() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    kvn_gl.BindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, gltext_atlas_width, gltext_atlas_height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 store().bitmap.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    kvn_gl.BindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void replace_texture(int size, GLuint texture) {
    GLuint& slot = store().textures[size];
    if (slot != 0) glDeleteTextures(1, &slot);
    slot = texture;
}

}  // namespace

void gltext_bake_atlas(int size) {
    const wxString path = get_ui_font_path();
    if (!wxFileName::FileExists(path)) {
        KVN_ERROR("I001: Exe path error, cannot open resources");
        return;
    }
    if (!read_atlas_font(path)) return;
    store().glyphs[size] = bake_glyphs(size);
    replace_texture(size, upload_bitmap());
    store().ready = true;
}

bool gltext_is_ready() { return store().ready; }

GLuint gltext_atlas_texture(int size) {
    const auto found = store().textures.find(size);
    return found == store().textures.end() ? 0 : found->second;
}

const gltext_glyph_table* gltext_glyphs(int size) {
    const auto found = store().glyphs.find(size);
    return found == store().glyphs.end() ? nullptr : &found->second;
}

void gltext_release_atlases() {
    for (auto& [size, texture] : store().textures) glDeleteTextures(1, &texture);
    store().textures.clear();
}

void gltext_reset_atlases() {
    if (!store().textures.empty()) throw std::logic_error("overlay text: atlases reset before their release");
    store().glyphs.clear();
    store().ready = false;
}
