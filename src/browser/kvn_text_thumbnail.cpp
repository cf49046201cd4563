/*
 * Renders text to a picture in three stages that must keep their order. A one-byte grey card, top
 * row first, takes the frame and the glyphs; card_pixels then turns it into the bottom-up colour
 * layout of the thumbnail; the icon is blended last, because the grey card cannot hold its
 * colours. The stages share no state beyond the buffers passed along.
 */
#include "browser/kvn_text_thumbnail.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include <stb/stb_truetype.h>
#include <wx/string.h>

#include "browser/kvn_fileinfo.h"
#include "browser/kvn_text_card_icon.h"
#include "foundation/report/kvn_report.h"

namespace {

constexpr int side = static_cast<int>(kvn_fileinfo::thumbnail_side);
// 18 points at the toolkit's 96 dots an inch.
constexpr float em_pixels = 18.0f * 96.0f / 72.0f;
// Tried in this order; the first file that opens and is not empty is used.
constexpr const char* font_files[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf",
                                      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

std::vector<unsigned char> read_font() {
    for (const char* file : font_files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!bytes.empty()) return bytes;
    }
    return {};
}

// A grey card, top row first: 0 black, 255 white.
using card = std::vector<unsigned char>;

void draw_frame(card& grey) {
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Both limits are inclusive, so on a card of 256 the frame is two pixels wide at the
            // left and top (0 and 1) and one at the right and bottom (255).
            const bool inside = x >= 2 && x <= 254 && y >= 2 && y <= 254;
            grey[static_cast<std::size_t>(y * side + x)] = inside ? 255 : 0;
        }
}

std::vector<std::u32string> lines_of(const std::string& text) {
    const wxString wide = wxString::FromUTF8(text);
    // Starts with one line, so there is always a last line to append to. "Live\n" gives two lines,
    // the second empty but still counted in the height of the block.
    std::vector<std::u32string> lines(1);
    for (wxUniChar c : wide) {
        const char32_t code = static_cast<char32_t>(c.GetValue());
        if (code == U'\n') {
            // Carriage returns are dropped below, so CRLF breaks a line just as LF does.
            lines.emplace_back();
        } else if (code != U'\r') {
            lines.back().push_back(code);
        }
    }
    return lines;
}

// Adds up the advances and the kerning between neighbours in pixels. draw_text moves its pen by
// the same sums; if one changes without the other, lines are no longer centred.
float line_width(const stbtt_fontinfo& font, float scale, const std::u32string& line) {
    float width = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        int advance = 0;
        int bearing = 0;
        stbtt_GetCodepointHMetrics(&font, static_cast<int>(line[i]), &advance, &bearing);
        width += static_cast<float>(advance) * scale;
        if (i + 1 < line.size())
            width += static_cast<float>(stbtt_GetCodepointKernAdvance(&font, static_cast<int>(line[i]),
                                                                      static_cast<int>(line[i + 1]))) *
                     scale;
    }
    return width;
}

void draw_glyph(card& grey, const stbtt_fontinfo& font, float scale, char32_t code, float x, int baseline) {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    // left and top are offsets from the pen position on the baseline to the bitmap's corner; top
    // is negative for the parts above the baseline. The bitmap is null for a glyph without an
    // outline, such as a blank.
    unsigned char* coverage =
        stbtt_GetCodepointBitmap(&font, scale, scale, static_cast<int>(code), &width, &height, &left, &top);
    if (coverage == nullptr) return;
    const int origin_x = static_cast<int>(x) + left;
    const int origin_y = baseline + top;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const int px = origin_x + column;
            const int py = origin_y + row;
            // Text too long or too tall for the card is cut at the edge here; without this the
            // write would leave the buffer.
            if (px < 0 || py < 0 || px >= side || py >= side) continue;
            unsigned char& pixel = grey[static_cast<std::size_t>(py * side + px)];
            // Keeps the darker value, so the empty parts of one glyph's box do not wipe out its
            // neighbour or the frame. Coverage 200 on white gives 55, coverage 0 leaves the pixel
            // as it is.
            pixel = std::min<unsigned char>(pixel, static_cast<unsigned char>(255 - coverage[row * width + column]));
        }
    stbtt_FreeBitmap(coverage, nullptr);
}

void draw_text(card& grey, const std::string& text) {
    // Must outlive font, which keeps a pointer into these bytes rather than a copy.
    const std::vector<unsigned char> font_bytes = read_font();
    stbtt_fontinfo font{};
    if (font_bytes.empty() ||
        !stbtt_InitFont(&font, font_bytes.data(), stbtt_GetFontOffsetForIndex(font_bytes.data(), 0))) {
        log_info_once("Text thumbnails: no DejaVu Sans font found; the cards show no text");
        return;
    }
    const float scale = stbtt_ScaleForMappingEmToPixels(&font, em_pixels);
    int ascent = 0;
    int descent = 0;
    int gap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    // The descent is normally negative in font units, so subtracting it adds the part below the
    // baseline.
    const float line_height = static_cast<float>(ascent - descent + gap) * scale;
    const std::vector<std::u32string> lines = lines_of(text);
    const float block = line_height * static_cast<float>(lines.size());
    // Two lines of 28 pixels make a block of 56 and start at (256 - 56) / 2 = 100. A block taller
    // than the card gives a negative top and loses its first and last lines evenly.
    float top = (static_cast<float>(side) - block) / 2.0f;
    for (const std::u32string& line : lines) {
        float x = (static_cast<float>(side) - line_width(font, scale, line)) / 2.0f;
        // Only the baseline is rounded down to a pixel; top stays a fraction, so the rounding does
        // not add up from line to line.
        const int baseline = static_cast<int>(top + static_cast<float>(ascent) * scale);
        for (std::size_t i = 0; i < line.size(); ++i) {
            draw_glyph(grey, font, scale, line[i], x, baseline);
            int advance = 0;
            int bearing = 0;
            stbtt_GetCodepointHMetrics(&font, static_cast<int>(line[i]), &advance, &bearing);
            x += static_cast<float>(advance) * scale;
            if (i + 1 < line.size())
                x += static_cast<float>(stbtt_GetCodepointKernAdvance(&font, static_cast<int>(line[i]),
                                                                      static_cast<int>(line[i + 1]))) *
                     scale;
        }
        top += line_height;
    }
}

// The card's pixels: blue-green-red, bottom row first.
std::vector<std::uint8_t> card_pixels(const card& grey) {
    std::vector<std::uint8_t> pixels(kvn_fileinfo::thumbnail_bytes);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Output row 0 is the bottom one, so it reads the card's row side - 1.
            const unsigned char value = grey[static_cast<std::size_t>((side - 1 - y) * side + x)];
            const std::size_t at = static_cast<std::size_t>(y * side + x) * 3;
            pixels[at] = pixels[at + 1] = pixels[at + 2] = value;
        }
    return pixels;
}

// The icon over the card by its alpha, its lower right corner 10 pixels
// inside the card's.
void draw_icon(std::vector<std::uint8_t>& pixels, const kvn_text_card_icon& icon) {
    constexpr int inset = 10;
    const int width = static_cast<int>(icon.width());
    const int height = static_cast<int>(icon.height());
    // An icon 32 wide starts at 256 - 10 - 32 = 214 and ends at 245. One wider than 246 gives a
    // negative start; its columns left of the card are skipped below, and the right edge stays
    // inside in any case.
    const int left = side - inset - width;
    const int top = side - inset - height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int card_x = left + x;
            const int card_y = top + y;
            if (card_x < 0 || card_y < 0) continue;
            const std::uint8_t* rgba = &icon.pixels()[static_cast<std::size_t>(y * width + x) * 4];
            const unsigned alpha = rgba[3];
            // The pixels are already bottom row first here, so the row is flipped while the column
            // is not.
            std::uint8_t* bgr = &pixels[static_cast<std::size_t>((side - 1 - card_y) * side + card_x) * 3];
            for (int channel = 0; channel < 3; ++channel) {
                // Swaps the order: channel 0 is blue in the card and index 2 in the icon.
                const unsigned over = rgba[2 - channel];
                // Adding 127 rounds to the nearest value instead of down. Black with alpha 128
                // over white gives (0 + 255 * 127 + 127) / 255 = 127.
                bgr[channel] = static_cast<std::uint8_t>((over * alpha + bgr[channel] * (255 - alpha) + 127) / 255);
            }
        }
}

}  // namespace

bool render_text_thumbnail(kvn_fileinfo& record, const std::string& text, const kvn_text_card_icon* icon) {
    record.width = record.height = kvn_fileinfo::thumbnail_side;
    record.thumbnail_width = record.thumbnail_height = kvn_fileinfo::thumbnail_side;
    record.thumbnail_size = kvn_fileinfo::thumbnail_bytes;
    card grey(static_cast<std::size_t>(side * side));
    draw_frame(grey);
    // The substitute is needed because an empty text would leave a bare frame.
    draw_text(grey, text.empty() ? std::string("X") : text);
    std::vector<std::uint8_t> pixels = card_pixels(grey);
    if (icon != nullptr && !icon->empty()) draw_icon(pixels, *icon);
    record.set_thumbnail(std::move(pixels));
    return true;
}
