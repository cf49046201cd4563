// kvn_cachedtext: the text drawn into a bitmap, word by word with the
// inline markups, and the bitmap turned into the media's RGBA pixels.
#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/regex.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/gl/kvn_gl_limits.h"
#include "foundation/report/kvn_report.h"
#include "media/cache/kvn_cachedtext.h"

namespace {

constexpr const char* cachedtext_render_section = "/media/text/";
constexpr const char* cachedtext_no_memory = "ME007: No memory left for text creation ";

// "#" and six hexadecimal digits, then the rest of the word.
wxRegEx& cachedtext_colour_pattern() {
    static wxRegEx pattern("(#[0-9a-fA-F]{6})(.*)", wxRE_EXTENDED);
    return pattern;
}

wxRegEx& cachedtext_colour_code() {
    static wxRegEx code("#[0-9a-fA-F]{6}", wxRE_EXTENDED);
    return code;
}

// Pairs must go last: taken first, they would leave one apostrophe of a run of three or five. A
// single one, as in "don't", stays.
void cachedtext_remove_apostrophe_runs(wxString& text) {
    text.Replace("'''''", "");
    text.Replace("'''", "");
    text.Replace("''", "");
}

// The text's lines at ";": empty lines count, a ";" at the very end adds none.
std::vector<wxString> cachedtext_lines(const wxString& text) {
    std::vector<wxString> lines;
    wxString line;
    for (const wxUniChar c : text) {
        if (c == ';') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // "a;;b" gives three lines, "a;" one, and both ";" and "" one empty line, so the result is
    // never empty.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

std::vector<wxString> cachedtext_words(const wxString& line) {
    std::vector<wxString> words;
    // This mode returns no empty tokens: leading spaces vanish and a run of spaces counts as one.
    wxStringTokenizer tokens(line, " ", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens()) words.push_back(tokens.GetNextToken());
    return words;
}

// Keeps a side between 1 and the largest texture size; a limit of 0 or less is ignored. The last
// bound keeps a row of four bytes a pixel within int.
int cachedtext_clamp_side(std::int64_t side) {
    const int limit = get_max_texture_size();
    std::int64_t clamped = std::max<std::int64_t>(side, 1);
    if (limit > 0) clamped = std::min<std::int64_t>(clamped, limit);
    return static_cast<int>(std::min<std::int64_t>(clamped, INT_MAX / 8));
}

// One pixel of the cut-out text: rgb is the text drawn over the background,
// coverage (0..255) how much of the pixel the glyphs cover. The pixel keeps
// the background at bg_alpha where no glyph is and the text colour opaque
// where the glyphs cover it whole; an edge mixes the two so that drawing it
// over anything gives the glyph's edge over the background's share.
void cachedtext_cut_out_pixel(const unsigned char* rgb, int coverage, const wxColour& background, int bg_alpha,
                              unsigned char* out) {
    // Example for one channel: background 100, text colour 200, coverage 51, bg_alpha 0. text is
    // 0.2, the drawn value 120 and alpha 0.2; the result is (120 - 100 * 0.8) / 0.2 = 200, the
    // pure text colour, stored with alpha 51. The edge thus carries no trace of the background it
    // was drawn on.
    const float text = static_cast<float>(coverage) / 255.0f;
    const float ground = static_cast<float>(bg_alpha) / 255.0f;
    const float alpha = text + ground * (1.0f - text);
    const unsigned char ground_rgb[3] = {background.Red(), background.Green(), background.Blue()};
    for (int c = 0; c < 3; ++c) {
        // Reached only with no glyph and a bg_alpha of 0; dividing by alpha is impossible and the
        // colour will not show.
        if (alpha <= 0.0f) {
            out[c] = rgb[c];
            continue;
        }
        // rgb = ground + text * (colour - ground): take away the background
        // that the transparent share no longer shows.
        const float value =
            (static_cast<float>(rgb[c]) - static_cast<float>(ground_rgb[c]) * (1.0f - text) * (1.0f - ground)) / alpha;
        out[c] = static_cast<unsigned char>(std::clamp(value + 0.5f, 0.0f, 255.0f));
    }
    out[3] = static_cast<unsigned char>(std::clamp(alpha * 255.0f + 0.5f, 0.0f, 255.0f));
}

}  // namespace

struct kvn_cachedtext::markup_context {
    wxDC& dc;
    wxFont normal;
    wxFont italic;
    wxFont bold;
    wxFont bold_italic;
    int x = 0;
    int y = 0;
    // Kept here and not per line, so a style opened on one line goes on into the next until it is
    // closed.
    bool style_active = false;
    // Off: colour codes are taken out of the words but not followed.
    bool colour_codes = true;
};

struct kvn_cachedtext::text_colours {
    wxColour background;
    wxColour foreground;
    bool colour_codes = true;
};

void kvn_cachedtext::draw_markup_line(markup_context& context, const wxString& line) const {
    for (wxString word : cachedtext_words(line)) {
        const auto apostrophes = word.Freq('\'');
        bool ends_style = false;
        // Outside a style, 2, 3 or 5 apostrophes open one that lasts over the next words, while 4,
        // 6 or 10 belong to a word that opens and closes it itself: "''hi''" is italic for that
        // word alone. Setting the font for every such word brings the normal one back afterwards.
        if (!context.style_active) {
            const wxFont* font = &context.normal;
            switch (apostrophes) {
                case 2:
                    font = &context.italic;
                    context.style_active = true;
                    break;
                case 3:
                    font = &context.bold;
                    context.style_active = true;
                    break;
                case 5:
                    font = &context.bold_italic;
                    context.style_active = true;
                    break;
                case 4: font = &context.italic; break;
                case 6: font = &context.bold; break;
                case 10: font = &context.bold_italic; break;
                default: break;
            }
            context.dc.SetFont(*font);
        } else if (apostrophes == 2 || apostrophes == 3 || apostrophes == 5) {
            // The closing word is still drawn in the style; the font changes only after DrawText.
            // Each of the three counts closes it, whichever opened it.
            ends_style = true;
        }
        cachedtext_remove_apostrophe_runs(word);
        // The tokenizer dropped the spaces; the one added here parts the words and counts in the
        // width that moves x.
        word += " ";
        wxRegEx& pattern = cachedtext_colour_pattern();
        if (pattern.Matches(word)) {
            const wxColour colour(pattern.GetMatch(word, 1));
            // The colour stays in the dc for the following words and lines until the next code.
            // The code is removed even when not followed, so that both drawings made by
            // build_text_pixels place the glyphs alike.
            if (colour.IsOk() && context.colour_codes) context.dc.SetTextForeground(colour);
            word = pattern.GetMatch(word, 2);
        }
        context.dc.DrawText(word, context.x, context.y);
        context.x += context.dc.GetTextExtent(word).GetWidth();
        if (ends_style) {
            context.style_active = false;
            context.dc.SetFont(context.normal);
        }
    }
}

wxBitmap kvn_cachedtext::render_text_bitmap(wxMemoryDC& dc, wxString& text, std::uint64_t& pixel_count, int& width,
                                            int& height) const {
    return draw_text_bitmap(dc, text, pixel_count, width, height,
                            text_colours{get_default_background(config_), get_default_foreground(config_)});
}

// Works in two passes: it measures the whole text without its markup to size the bitmap, then
// draws line by line. The bitmap is still selected into dc on return, so a caller must deselect it
// before reading its pixels.
wxBitmap kvn_cachedtext::draw_text_bitmap(wxMemoryDC& dc, wxString& text, std::uint64_t& pixel_count, int& width,
                                          int& height, const text_colours& colours) const {
    const wxFont normal = default_font(config_);
    markup_context context{dc, normal, normal, normal, normal};
    context.colour_codes = colours.colour_codes;
    context.italic.SetStyle(wxFONTSTYLE_ITALIC);
    context.bold.SetWeight(wxFONTWEIGHT_BOLD);
    context.bold_italic.SetStyle(wxFONTSTYLE_ITALIC);
    context.bold_italic.SetWeight(wxFONTWEIGHT_BOLD);

    dc.SetFont(normal);
    // The change reaches the caller: text_image passes text_, so an empty text is kept as " ".
    if (text.empty()) text = " ";
    const auto apostrophes = text.Freq('\'');
    // Markup is not drawn and must not widen the bitmap; the measuring call breaks lines at a
    // newline, not at ";".
    wxString measured = text;
    cachedtext_remove_apostrophe_runs(measured);
    measured.Replace(";", "\n");
    cachedtext_colour_code().ReplaceAll(&measured, "");
    if (apostrophes % 4 == 0) dc.SetFont(context.bold);
    if (apostrophes % 6 == 0) dc.SetFont(context.italic);
    if (apostrophes % 10 == 0) dc.SetFont(context.bold_italic);
    wxCoord measured_width = 0;
    wxCoord measured_height = 0;
    dc.GetMultiLineTextExtent(measured, &measured_width, &measured_height);

    const int outline_width = config_.get_int(cachedtext_render_section, "outline_width", 1);
    const float spacing = static_cast<float>(config_.get_int(cachedtext_render_section, "line_spacing", 110)) * 0.01f;
    // The border is four pixels per unit of outline_width. For a measured 200 x 40, a width of 1
    // and a line_spacing of 110, border is 4, w is 204 and h is 44 * 1.1, cut to 48.
    const auto border = static_cast<std::int64_t>(outline_width * 4.0);
    const int w = cachedtext_clamp_side(measured_width + border);
    const int h = cachedtext_clamp_side(
        static_cast<std::int64_t>(static_cast<float>(static_cast<std::int64_t>(measured_height) + border) * spacing));
    pixel_count = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    std::unique_ptr<unsigned char[]> bytes = allocate_bytes(pixel_count * 3);
    if (!bytes) {
        KVN_INFO(cachedtext_no_memory);
        return wxBitmap();
    }

    dc.SetFont(normal);
    std::memset(bytes.get(), 0, pixel_count * 3);
    // The last argument tells wxImage that it does not own the bytes. They must outlive it, and
    // they do: bytes is declared earlier and so destroyed later.
    const wxImage image(w, h, bytes.get(), true);
    wxBitmap bitmap(image);
    dc.SelectObject(bitmap);
    dc.SetBackground(wxBrush(colours.background));
    dc.Clear();
    dc.SetTextForeground(colours.foreground);

    const int alignment = config_.get_int(cachedtext_render_section, "text_Halignment", 1);
    const int line_height = dc.GetCharHeight();
    float y = 0.0f;
    for (const wxString& line : cachedtext_lines(text)) {
        wxString line_measured = line;
        line_measured.Replace("'", "");
        cachedtext_colour_code().ReplaceAll(&line_measured, "");
        const int line_width = dc.GetTextExtent(line_measured).GetWidth();
        int x = 0;
        if (alignment == 1) x = w / 2 - line_width / 2;
        if (alignment == 2) x = w - line_width;
        context.x = x;
        context.y = static_cast<int>(y);
        draw_markup_line(context, line);
        // The position is cut to whole pixels at each line: a line height of 15 at a spacing of
        // 1.1 gives y 0, 16, 32.
        y = static_cast<float>(static_cast<int>(y + static_cast<float>(line_height) * spacing));
    }
    width = w;
    height = h;
    return bitmap;
}

// Null pixels and zero sizes make upload_clipped_text return without an upload, so a failed build
// leaves no old pixels in use.
void kvn_cachedtext::keep_no_pixels() {
    pixels_.reset();
    bitmap_width_ = 0;
    bitmap_height_ = 0;
}

wxImage kvn_cachedtext::text_image(const text_colours& colours, std::uint64_t& pixel_count, int& width, int& height) {
    wxMemoryDC dc;
    const wxBitmap bitmap = draw_text_bitmap(dc, text_, pixel_count, width, height, colours);
    // The toolkit does not allow a bitmap to be converted while it is selected into a dc.
    dc.SelectObject(wxNullBitmap);
    if (!bitmap.IsOk()) return wxImage();
    const wxImage image = bitmap.ConvertToImage();
    if (!image.IsOk()) {
        KVN_INFO(cachedtext_no_memory);
        return wxImage();
    }
    // Passing false flips top and bottom: the toolkit's images start at the top row, GL textures
    // at the bottom one.
    return image.Mirror(false);
}

void kvn_cachedtext::build_text_pixels() {
    std::uint64_t pixel_count = 0;
    int width = 0;
    int height = 0;
    const wxColour background = get_default_background(config_);
    const wxImage image =
        text_image(text_colours{background, get_default_foreground(config_)}, pixel_count, width, height);
    if (!image.IsOk()) {
        keep_no_pixels();
        return;
    }
    const int bg_alpha = config_.get_int(cachedtext_render_section, "text_bg_alpha", 0) & 0xff;
    const bool cut_out = config_.get_bool(cachedtext_render_section, "text_cut_out_text", true);
    // The cut-out follows the glyphs' coverage: the same text drawn white
    // on black, every word in white whatever its colour code. Both drawings
    // measure the same text in the same fonts, so their sizes agree.
    wxImage coverage;
    if (cut_out) {
        std::uint64_t coverage_count = 0;
        int coverage_width = 0;
        int coverage_height = 0;
        coverage = text_image(text_colours{*wxBLACK, *wxWHITE, false}, coverage_count, coverage_width, coverage_height);
        // The loop below steps through both images with one count, so a smaller coverage image
        // would be read past its end.
        if (!coverage.IsOk() || coverage_count != pixel_count) {
            keep_no_pixels();
            return;
        }
    }
    std::unique_ptr<unsigned char[]> bytes = allocate_bytes(pixel_count * 4);
    if (!bytes) {
        KVN_INFO(cachedtext_no_memory);
        keep_no_pixels();
        return;
    }
    const unsigned char* rgb = image.GetData();
    const unsigned char* covered = cut_out ? coverage.GetData() : nullptr;
    unsigned char* out = bytes.get();
    for (std::uint64_t i = 0; i < pixel_count; ++i, rgb += 3, out += 4) {
        if (covered) {
            // Subpixel smoothing can give the three channels different values; the largest is
            // taken as the coverage.
            const int glyph = std::max({covered[0], covered[1], covered[2]});
            cachedtext_cut_out_pixel(rgb, glyph, background, bg_alpha, out);
            covered += 3;
            continue;
        }
        // Without the cut-out the whole rectangle is opaque and bg_alpha has no effect on these
        // pixels.
        out[0] = rgb[0];
        out[1] = rgb[1];
        out[2] = rgb[2];
        out[3] = 255;
    }
    // The array changes owner without a copy and is later freed with delete[]. The sizes are set
    // together with it, because the upload takes its row length from them.
    pixels_ = std::shared_ptr<unsigned char[]>(bytes.release());
    bitmap_width_ = width;
    bitmap_height_ = height;
}
