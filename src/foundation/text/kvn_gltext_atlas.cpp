/*
 * Bakes fonts into a one-byte-per-pixel bitmap in memory and uploads it as a texture, keeping
 * textures and glyph records in maps by size. A bake reads both font files, measures the strip
 * that the icons need, fills the rows above it with the UI font, draws the icons into the strip
 * and then swaps the new texture in. All bakes share the same bitmap and font buffers, so one must
 * finish its upload before the next begins. Textures must be released before the records can be
 * reset.
 */
#include "foundation/text/kvn_gltext_atlas.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include <wx/filename.h>

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/report/kvn_report.h"
#include "foundation/text/kvn_gltext_icons.h"
#include "foundation/text/kvn_icon_glyphs.h"
#include "foundation/text/kvn_ui_font.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace {

constexpr std::size_t font_buffer_size = 0x100000;  // a larger font file is cut here
constexpr std::size_t atlas_bytes = std::size_t{gltext_atlas_width} * gltext_atlas_height;

// Checks the size only; bake_glyphs still copies the records field by field.
static_assert(sizeof(stbtt_bakedchar) == sizeof(gltext_glyph), "glyph records mirror stb_truetype's");

struct atlas_store {
    bool ready = false;
    std::map<int, GLuint> textures;
    std::map<int, gltext_glyph_table> glyphs;
    // Reused by every bake, allocated at the first.
    std::unique_ptr<unsigned char[]> font_data;
    std::unique_ptr<unsigned char[]> bitmap;
    // The whole icon font file, read at each bake, and its font record.
    std::vector<unsigned char> icon_font_data;
    // stb_truetype does not copy the font file: this record points into icon_font_data, so the
    // vector must stay unchanged while the record is in use.
    stbtt_fontinfo icon_font{};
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
    // Clears the tail, so a shorter font is not followed by bytes of a longer one read earlier.
    if (read < font_buffer_size) std::fill_n(atlases.font_data.get() + read, font_buffer_size - read, 0);
    return true;
}

// Bakes the UI font's 256 glyphs into the top rows of the bitmap.
gltext_glyph_table bake_glyphs(int size, int rows) {
    atlas_store& atlases = store();
    if (!atlases.bitmap) atlases.bitmap = std::make_unique<unsigned char[]>(atlas_bytes);
    stbtt_bakedchar baked[gltext_glyph_count] = {};  // glyphs that do not fit stay zero
    // rows limits the height that stb_truetype clears and fills: with a strip of 40 rows it gets
    // 1024 - 40 = 984, which keeps the UI glyphs out of the icons' area.
    stbtt_BakeFontBitmap(atlases.font_data.get(), 0, static_cast<float>(size), atlases.bitmap.get(), gltext_atlas_width,
                         rows, 0, gltext_glyph_count, baked);
    gltext_glyph_table table;
    for (int i = 0; i < gltext_glyph_count; ++i) {
        const stbtt_bakedchar& b = baked[i];
        table[i] = gltext_glyph{b.x0, b.y0, b.x1, b.y1, b.xoff, b.yoff, b.xadvance};
    }
    return table;
}

// Reads the icon font for a bake; null when it is missing or unreadable
// (noted once).
const stbtt_fontinfo* read_icon_font() {
    atlas_store& atlases = store();
    const wxString path = get_icon_font_path();
    // Emptied first, so that a failed open leaves no data from an earlier bake and is caught by
    // the empty test below.
    atlases.icon_font_data.clear();
    if (std::FILE* file = std::fopen(path.fn_str(), "rb")) {
        unsigned char chunk[4096];
        for (std::size_t n = 0; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
            atlases.icon_font_data.insert(atlases.icon_font_data.end(), chunk, chunk + n);
        }
        std::fclose(file);
    }
    const unsigned char* data = atlases.icon_font_data.data();
    // The empty test must come first, since stb_truetype would otherwise read header bytes that do
    // not exist.
    if (atlases.icon_font_data.empty() ||
        !stbtt_InitFont(&atlases.icon_font, data, stbtt_GetFontOffsetForIndex(data, 0))) {
        log_info_once("I001: Cannot open font file " + path);
        return nullptr;
    }
    return &atlases.icon_font;
}

struct icon_box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The box is in pixels relative to the glyph's origin on the baseline with y down, so y0 is
// negative for an icon that rises above the baseline.
icon_box icon_bitmap_box(const stbtt_fontinfo& font, char32_t code_point, float scale) {
    icon_box box;
    stbtt_GetCodepointBitmapBox(&font, static_cast<int>(code_point), scale, scale, &box.x0, &box.y0, &box.x1, &box.y1);
    return box;
}

// The rows that the icons take at the bottom of the atlas at size: the
// tallest icon and a pixel above and below.
int icon_strip_rows(const stbtt_fontinfo& font, int size) {
    const float scale = stbtt_ScaleForPixelHeight(&font, static_cast<float>(size));
    int tallest = 0;
    for (const char32_t code_point : kvn_icon_glyph::all) {
        const icon_box box = icon_bitmap_box(font, code_point, scale);
        tallest = std::max(tallest, box.y1 - box.y0);
    }
    // A tallest icon of 30 pixels gives a strip of 32 rows.
    return tallest + 2;
}

// Renders the icons side by side into the bitmap's rows from top on and
// gives their bytes the records; an icon that does not fit keeps a zero
// record.
void bake_icons(const stbtt_fontinfo& font, int size, int top, gltext_glyph_table& table) {
    unsigned char* bitmap = store().bitmap.get();
    // The UI font bake clears only the rows it was given, so the strip may still hold pixels of
    // the previous bake.
    std::fill(bitmap + std::size_t{gltext_atlas_width} * top, bitmap + atlas_bytes, 0);
    const float scale = stbtt_ScaleForPixelHeight(&font, static_cast<float>(size));
    // Starting at 1 and stepping by w + 1 leaves an empty column beside each icon, so linear
    // filtering does not mix neighbours.
    int x = 1;
    const int y = top + 1;
    for (const char32_t code_point : kvn_icon_glyph::all) {
        // The result is dereferenced unchecked: every code point in the list must have a byte in
        // the overlay code page.
        gltext_glyph& glyph = table[*gltext_icon_byte(code_point)];
        const icon_box box = icon_bitmap_box(font, code_point, scale);
        const int w = box.x1 - box.x0;
        const int h = box.y1 - box.y0;
        // Skipping leaves x where it is, so a narrower icon may still use the space. At x = 2000 a
        // width of 48 needs 2049 columns and is skipped, while 47 needs exactly 2048 and fits.
        if (x + w + 1 > gltext_atlas_width || y + h > gltext_atlas_height) continue;
        // The atlas width is passed as the stride, so each row of the icon lands one atlas row
        // below the last.
        stbtt_MakeCodepointBitmap(&font, bitmap + std::size_t{gltext_atlas_width} * y + x, w, h, gltext_atlas_width,
                                  scale, scale, static_cast<int>(code_point));
        int advance = 0;
        int left_bearing = 0;
        stbtt_GetCodepointHMetrics(&font, static_cast<int>(code_point), &advance, &left_bearing);
        // The box is already in pixels, but the advance comes in font units and has to be scaled.
        glyph = gltext_glyph{static_cast<std::uint16_t>(x),      static_cast<std::uint16_t>(y),
                             static_cast<std::uint16_t>(x + w),  static_cast<std::uint16_t>(y + h),
                             static_cast<float>(box.x0),         static_cast<float>(box.y0),
                             scale * static_cast<float>(advance)};
        x += w + 1;
    }
}

GLuint upload_bitmap() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    kvn_gl.BindTexture(GL_TEXTURE_2D, texture);
    // A row of 2048 bytes is a multiple of every unpack alignment GL allows, so no row padding is
    // expected.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, gltext_atlas_width, gltext_atlas_height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 store().bitmap.get());
    // GL's default minifying filter needs mipmaps; with only level 0 uploaded, the texture would
    // be incomplete under it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    kvn_gl.BindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void replace_texture(int size, GLuint texture) {
    // A new size gets a slot holding 0, which means there is no earlier texture to delete.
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
    // The icon font is read before the UI font is baked because the strip's height decides how
    // many rows the UI font gets.
    const stbtt_fontinfo* icons = read_icon_font();
    // The cap keeps the row count left for the UI font from going negative at very large sizes.
    const int strip = icons ? std::min(icon_strip_rows(*icons, size), gltext_atlas_height) : 0;
    gltext_glyph_table table = bake_glyphs(size, gltext_atlas_height - strip);
    // The UI font was baked for all 256 bytes, so the icons' bytes hold ordinary glyphs here.
    // Clearing them leaves zero records for icons that are missing or do not fit.
    for (const char32_t code_point : kvn_icon_glyph::all) table[*gltext_icon_byte(code_point)] = gltext_glyph{};
    if (icons) bake_icons(*icons, size, gltext_atlas_height - strip, table);
    // A UI font that cannot be opened returns before this point, so an earlier atlas of the size
    // stays in place with its records.
    store().glyphs[size] = table;
    replace_texture(size, upload_bitmap());
    store().ready = true;
}

bool gltext_is_ready() { return store().ready; }

GLuint gltext_atlas_texture(int size) {
    const auto found = store().textures.find(size);
    return found == store().textures.end() ? 0 : found->second;
}

// The pointer leads into a map node: baking another size leaves it valid, baking the same size
// overwrites the table behind it, and a reset makes it dangle.
const gltext_glyph_table* gltext_glyphs(int size) {
    const auto found = store().glyphs.find(size);
    return found == store().glyphs.end() ? nullptr : &found->second;
}

// Texture look-ups give 0 afterwards, which stops drawing at a size until it is baked again,
// although the ready flag stays set.
void gltext_release_atlases() {
    for (auto& [size, texture] : store().textures) glDeleteTextures(1, &texture);
    store().textures.clear();
}

void gltext_reset_atlases() {
    if (!store().textures.empty()) throw std::logic_error("overlay text: atlases reset before their release");
    store().glyphs.clear();
    store().ready = false;
}
