/*
 * Reads the UI font and icon font files into memory and builds an atlas with two fonts from them,
 * dropping a file and building again when the atlas cannot be built. The bytes are read once and
 * kept across the attempts, while each attempt clears the atlas and hands it fresh copies. The two
 * font handles are file-level state, written by every attempt and read by the accessors. They
 * point into the atlas, so imgui_forget_fonts has to run when the atlas goes.
 */
#include "imgui/backend/kvn_imgui_fonts.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "foundation/report/kvn_report.h"
#include "foundation/text/kvn_ui_font.h"
#include "imgui/backend/kvn_imgui_core.h"

namespace {

ImFont* default_font = nullptr;
ImFont* large_icons_font = nullptr;

// First and last code point of one range, then the ending 0. The atlas keeps the pointer and not a
// copy, so the array must live at least until the build.
constexpr ImWchar icon_ranges[] = {0xF000, 0xF2E0, 0};

using font_bytes = std::optional<std::vector<char>>;

font_bytes read_font_file(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // An empty file counts as unreadable, so add_font is never given zero bytes.
    if (in.bad() || bytes.empty()) return std::nullopt;
    return bytes;
}

// The atlas frees the copy it is given.
ImFont* add_font(ImFontAtlas& atlas, const std::vector<char>& bytes, float size, const ImFontConfig& config,
                 const ImWchar* ranges) {
    void* copy = IM_ALLOC(bytes.size());
    std::memcpy(copy, bytes.data(), bytes.size());
    return atlas.AddFontFromMemoryTTF(copy, static_cast<int>(bytes.size()), size, &config, ranges);
}

ImFont* add_ui_font(ImFontAtlas& atlas, const font_bytes& ui_font, float normal_size) {
    ImFontConfig config;
    if (ui_font) return add_font(atlas, *ui_font, normal_size, config, imgui_ui_glyph_ranges());
    // The built-in font has no file to scale from a size argument, so the size travels in the
    // config.
    config.SizePixels = normal_size;
    return atlas.AddFontDefault(&config);
}

void merge_icons(ImFontAtlas& atlas, const font_bytes& icon_font, float size, float normal_size) {
    if (!icon_font) return;
    ImFontConfig config;
    // Merging puts the glyphs into the font added last, so this call must directly follow the
    // add_ui_font it belongs to.
    config.MergeMode = true;
    // Narrower icons are widened to this advance: with a normal size of 18, an icon 12 wide still
    // takes 18, which keeps labels after icons aligned.
    config.GlyphMinAdvanceX = normal_size;
    add_font(atlas, *icon_font, size, config, icon_ranges);
}

bool build_fonts(ImFontAtlas& atlas, const font_bytes& ui_font, const font_bytes& icon_font,
                 const imgui_font_sizes& sizes) {
    // Drops the fonts of a failed attempt; handles from before are invalid from here on, and both
    // are assigned again below.
    atlas.Clear();
    // The atlas's first font is ImGui's default font.
    default_font = add_ui_font(atlas, ui_font, sizes.normal);
    merge_icons(atlas, icon_font, sizes.small, sizes.normal);
    large_icons_font = add_ui_font(atlas, ui_font, sizes.normal);
    // Only the icon size differs from the first font: 36 instead of 14 with the default sizes,
    // beside text of 18 in both.
    merge_icons(atlas, icon_font, sizes.large, sizes.normal);
    return atlas.Build();
}

void report_font(const std::string& path) { KVN_ERROR("S029: Cannot load font " + path); }

font_bytes read_or_report(const std::string& path) {
    font_bytes bytes = read_font_file(path);
    if (!bytes) report_font(path);
    return bytes;
}

}  // namespace

imgui_font_files imgui_program_font_files() {
    return {std::string(get_ui_font_path().utf8_str()), std::string(get_icon_font_path().utf8_str())};
}

imgui_font_sizes imgui_program_font_sizes() {
    return {ui_font_size_small(), ui_font_size_normal(), ui_font_size_large()};
}

void imgui_load_fonts(ImFontAtlas& atlas, const imgui_font_files& files, const imgui_font_sizes& sizes) {
    font_bytes ui_font = read_or_report(files.ui_font);
    font_bytes icon_font = read_or_report(files.icon_font);
    if (build_fonts(atlas, ui_font, icon_font, sizes)) return;
    // A file that reads but does not build: leave the UI font out first,
    // then the icons.
    if (ui_font) {
        report_font(files.ui_font);
        ui_font.reset();
        if (build_fonts(atlas, ui_font, icon_font, sizes)) return;
    }
    if (icon_font) {
        report_font(files.icon_font);
        icon_font.reset();
        // Neither file is left at this point, so both handles get the built-in font without icons.
        build_fonts(atlas, ui_font, icon_font, sizes);
    }
}

void imgui_forget_fonts() {
    default_font = nullptr;
    large_icons_font = nullptr;
}

ImFont* imgui_font_default() { return default_font; }
ImFont* imgui_font_large_icons() { return large_icons_font; }

const ImWchar* imgui_ui_glyph_ranges() {
    // The first range starts at U+0010, not at the space.
    static constexpr ImWchar ranges[] = {
        0x0010, 0x007F, 0x0080, 0x00FF, 0x0100, 0x017F, 0x0180, 0x024F, 0x0250, 0x02AF, 0x02B0, 0x02FF, 0x0300,
        0x036F, 0x0370, 0x03FF, 0x1D00, 0x1D7F, 0x1D80, 0x1DBF, 0x1DC0, 0x1DFF, 0x1E00, 0x1EFF, 0x2000, 0x206F,
        0x2070, 0x209F, 0x20A0, 0x20CF, 0x2100, 0x214F, 0x2150, 0x218F, 0x2190, 0x21FF, 0x2200, 0x22FF, 0x25A0,
        0x25FF, 0x27C0, 0x27EF, 0x2C60, 0x2C7F, 0xA720, 0xA7FF, 0xAB30, 0xAB6F, 0xFB00, 0xFB4F, 0,
    };
    // Static storage, because the atlas reads the ranges through this pointer when it is built,
    // after the call has returned.
    return ranges;
}
