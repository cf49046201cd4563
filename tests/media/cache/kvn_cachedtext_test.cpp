/*
 * Checks text media from the stored string through the measured bitmap to the finished frame. A
 * test writes fonts, colours and placement to the configuration, then lets make_text build a media
 * that takes them up when its text is set. Size checks compare the bitmap with the toolkit's own
 * text extent, and colour and coverage checks read the bitmap's RGBA pixels directly. Placement,
 * outline and sharing checks go through draw, which prepares a frame and reads the output texture
 * back. The render size reaches each media through a callback, so a test can change it between two
 * draws.
 */
#include <tinyxml.h>
#include <wx/settings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "media/cache/kvn_cachedtext_fixture.h"
#include "media/kvn_media_factory.h"

namespace {

using kvn_cachedtext_test::box;
using kvn_cachedtext_test::bytes;
using kvn_cachedtext_test::count_pixels;
using kvn_cachedtext_test::opaque_box;
using kvn_cachedtext_test::string_message;

class CachedText : public kvn_cachedtext_test::text_test {};

// The limits leave room for slightly blended pixels while white and grey, whose channels are all
// alike, can match neither red nor green.
bool cachedtext_is_red(int r, int g, int b) { return r > 200 && g < 60 && b < 60; }
bool cachedtext_is_green(int r, int g, int b) { return g > 200 && r < 60 && b < 60; }
// Exact on purpose: an anti-aliased edge on black has lower values, so this counts only pixels the
// glyph covers wholly.
bool cachedtext_is_white(int r, int g, int b) { return r == 255 && g == 255 && b == 255; }

TEST_F(CachedText, OpeningNamesTheMediaWithTheCounterAndOneFrameAtTheRenderSize) {
    // Reading the number doesn't use it up: the next media opened gets first itself, the one after
    // it first + 1.
    const unsigned first = kvn_cachedtext::next_name_number();
    kvn_cachedtext& a = make_text("");
    kvn_cachedtext& b = make_text("");
    EXPECT_EQ(a.get_filename().GetFullPath(), wxString::Format("(kvn_text)New Subtitle%u", first));
    EXPECT_EQ(b.get_filename().GetFullPath(), wxString::Format("(kvn_text)New Subtitle%u", first + 1));
    // Built by hand because make_text opens each media as "New Subtitle". A name that already
    // carries the "(kvn_text)" prefix is kept as it is and takes no number, so the counter ends at
    // first + 2 after three openings.
    kvn_cachedtext named(**config, [this] { return render_size; });
    named.openVerifyInit("(kvn_text)kept7");
    EXPECT_EQ(named.get_filename().GetFullPath(), "(kvn_text)kept7");
    EXPECT_EQ(kvn_cachedtext::next_name_number(), first + 2);
    EXPECT_EQ(a.get_media_kind(), kvn_media_kind::text);
    EXPECT_FALSE(a.shows_layer_widgets());
    EXPECT_EQ(a.get_frame_count(), 1u);
    EXPECT_FLOAT_EQ(a.get_frame_duration(), 10000.0f);
    // Width and height come from the fixture's render size callback, 200 by 100, and not from the
    // text.
    EXPECT_EQ(a.frame_width(), 200);
    EXPECT_EQ(a.frame_height(), 100);
}

TEST_F(CachedText, FactoryMakesKindSix) {
    kvn_media_factory factory;
    // Registration hands over the configuration and the size callback, so make needs nothing but
    // the kind.
    kvn_cachedtext::register_kind(factory, **config, [] { return wxSize(32, 16); });
    const auto media = factory.make(kvn_media_kind::text);
    ASSERT_TRUE(media);
    EXPECT_EQ(media->get_media_kind(), kvn_media_kind::text);
}

TEST_F(CachedText, LinesSplitAtSemicolonsWithEmptyLinesCountedAndNoneAfterTheLast) {
    // Text without apostrophes is measured in bold italic, so the expected extent has to use that
    // font too.
    const wxFont measuring = [this] {
        wxFont font = kvn_cachedtext::default_font(**config);
        font.SetStyle(wxFONTSTYLE_ITALIC);
        font.SetWeight(wxFONTWEIGHT_BOLD);
        return font;
    }();
    struct line_case {
        const char* text;
        const char* lines;
    };
    // Each semicolon stands for a line break, so the toolkit measures the same text with newlines
    // in their place. The empty middle line of "a;;b" must add its height, and "a;" must be as
    // high as the toolkit makes "a\n".
    for (const line_case& c : {line_case{"a;b", "a\nb"}, line_case{"a;;b", "a\n\nb"}, line_case{"a;", "a\n"}}) {
        kvn_cachedtext& media = make_text(c.text);
        const wxSize expected = extent(measuring, c.lines);
        EXPECT_EQ(media.bitmap_width(), expected.GetWidth()) << c.text;
        EXPECT_EQ(media.bitmap_height(), expected.GetHeight()) << c.text;
    }
    // Newlines are stored as semicolons, and decode_line_breaks turns them back.
    kvn_cachedtext& multi = make_text("one\ntwo");
    EXPECT_EQ(multi.text(), "one;two");
    EXPECT_EQ(kvn_cachedtext::decode_line_breaks(multi.text()), "one\ntwo");
}

TEST_F(CachedText, MeasuringFontFollowsTheApostropheCount) {
    const wxFont normal = kvn_cachedtext::default_font(**config);
    wxFont bold = normal;
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    wxFont italic = normal;
    italic.SetStyle(wxFONTSTYLE_ITALIC);
    wxFont bold_italic = bold;
    bold_italic.SetStyle(wxFONTSTYLE_ITALIC);
    // The whole text is measured in one font picked by its number of apostrophes: none gives bold
    // italic, two normal, four bold and six italic. The fonts the words are drawn in are a
    // separate matter, checked in ApostropheRunsDrawTheirWordsInTheirFonts.
    struct font_case {
        const char* text;
        const wxFont* font;
    };
    // The measured copy: the runs of five, three and two removed.
    for (const font_case& c :
         {font_case{"Wide words", &bold_italic}, font_case{"Wide ''words", &normal}, font_case{"Wide ''wo''rds", &bold},
          font_case{"''Wide'' ''words", &italic}, font_case{"'''''Wide''''' ''''''''''words", &bold_italic}}) {
        // With the apostrophes removed every case reads "Wide words", so a difference in width can
        // only come from the font.
        kvn_cachedtext& media = make_text(c.text);
        EXPECT_EQ(media.bitmap_width(), extent(*c.font, "Wide words").GetWidth()) << c.text;
    }
}

TEST_F(CachedText, OutlineWidthAndLineSpacingEnlargeTheMeasuredText) {
    set("outline_width", 3);
    const wxFont font = [this] {
        wxFont f = kvn_cachedtext::default_font(**config);
        f.SetStyle(wxFONTSTYLE_ITALIC);
        f.SetWeight(wxFONTWEIGHT_BOLD);
        return f;
    }();
    const wxSize measured = extent(font, "Sample");
    kvn_cachedtext& plain = make_text("Sample");
    // The outline adds four times its width in each direction: 3 gives 12.
    EXPECT_EQ(plain.bitmap_width(), measured.GetWidth() + 12);
    EXPECT_EQ(plain.bitmap_height(), measured.GetHeight() + 12);
    set("line_spacing", 150);
    // A new media is made because the changed spacing is wanted from the start of its measuring.
    kvn_cachedtext& spaced = make_text("Sample");
    EXPECT_EQ(spaced.bitmap_width(), measured.GetWidth() + 12);
    // The spacing applies to the height with the outline already added, and the cast drops the
    // fraction: a measured height of 15 gives (15 + 12) * 1.5 = 40.5, so 40. The width is not
    // scaled.
    EXPECT_EQ(spaced.bitmap_height(), static_cast<int>(static_cast<float>(measured.GetHeight() + 12) * 1.5f));
}

TEST_F(CachedText, EmptyTextIsOneSpaceAndShowsOnlyTheBackground) {
    set("outline_width", 1);
    kvn_cachedtext& media = make_text("");
    // make_text skips set_text for an empty string, so the call is made here to reach the case
    // under test.
    media.set_text("");
    EXPECT_EQ(media.text(), " ");
    wxFont font = kvn_cachedtext::default_font(**config);
    font.SetStyle(wxFONTSTYLE_ITALIC);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    // The stored single space gives the bitmap a width of its own, plus 4 for an outline of 1.
    EXPECT_EQ(media.bitmap_width(), extent(font, " ").GetWidth() + 4);
    const std::size_t pixels = static_cast<std::size_t>(media.bitmap_width()) * media.bitmap_height();
    // Counts every pixel with an alpha of at least 1, whatever its colour, so zero means the whole
    // bitmap is clear.
    EXPECT_EQ(count_pixels(media.pixels(), pixels, 1, [](int, int, int) { return true; }), 0);
}

TEST_F(CachedText, ColourCodesSwitchTheColourWithTheCutOutOnOrOff) {
    struct colour_case {
        const char* text;
        bool cut_out;
        bool white;
        bool red;
        bool green;
    };
    // A code colours the whole word it stands in: in "x#00ff00y" the x is expected green as well,
    // so no white remains. The first code of a word wins, so "#ff0000a#00ff00b" shows red and no
    // green. Six characters that are no hexadecimal digits are not a code, and the word stays
    // white.
    for (const colour_case& c : {
             colour_case{"Hello #ff0000World again", true, true, true, false},
             colour_case{"Hello #ff0000World again", false, true, true, false},
             colour_case{"x#00ff00y", true, false, false, true},
             colour_case{"x#00ff00y", false, false, false, true},
             colour_case{"#ff0000a#00ff00b", false, false, true, false},
             colour_case{"#zzzzzzWord", false, true, false, false},
         }) {
        // Large enough for strokes of the whole foreground colour.
        kvn_cachedtext::set_default_font(**config, "DejaVu Sans 24px");
        set_flag("text_cut_out_text", c.cut_out);
        kvn_cachedtext& media = make_text(c.text);
        const std::size_t pixels = static_cast<std::size_t>(media.bitmap_width()) * media.bitmap_height();
        // Only the presence of a colour is compared, not its amount, since the number of pixels
        // depends on how the font is rendered. An alpha of 255 leaves out the partly covered
        // edges.
        EXPECT_EQ(count_pixels(media.pixels(), pixels, 255, cachedtext_is_white) > 0, c.white) << c.text;
        EXPECT_EQ(count_pixels(media.pixels(), pixels, 255, cachedtext_is_red) > 0, c.red) << c.text;
        EXPECT_EQ(count_pixels(media.pixels(), pixels, 255, cachedtext_is_green) > 0, c.green) << c.text;
        if (!c.cut_out) {
            // Without the cut-out the background fills the bitmap, so every single pixel has to be
            // opaque.
            EXPECT_EQ(count_pixels(media.pixels(), pixels, 255, [](int, int, int) { return true; }),
                      static_cast<int>(pixels))
                << c.text;
        }
    }
}

// The cut-out keeps each pixel as much as the glyphs cover it. The white
// text drawn on black with the cut-out off gives the coverage c (its value
// / 255); drawn with the cut-out on over a backdrop D, every pixel must be
// white * c + (background * a + D * (1 - a)) * (1 - c), a the background's
// alpha: anti-aliased edges keep their share, over black the picture is the
// one without cut-out.
TEST_F(CachedText, CutOutKeepsTheGlyphsCoverage) {
    struct cover_case {
        wxColour background;
        int bg_alpha;
        std::array<int, 3> backdrop;
    };
    const char* text = "KVN Test;Line two";
    set_flag("text_cut_out_text", false);
    kvn_cachedtext::set_default_background(**config, *wxBLACK);
    // White on opaque black makes each channel the glyph's coverage times 255. This bitmap keeps
    // its pixels while the configuration changes for the later media.
    kvn_cachedtext& reference = make_text(text);
    const std::size_t pixels = static_cast<std::size_t>(reference.bitmap_width()) * reference.bitmap_height();
    // An alpha of 0 lets the backdrop show fully between the glyphs, 255 hides it and 128 mixes
    // the two. The first case, black over black, has to give the reference picture itself.
    for (const cover_case& c :
         {cover_case{*wxBLACK, 0, {0, 0, 0}}, cover_case{*wxBLACK, 0, {40, 90, 200}},
          cover_case{wxColour(0, 0, 128), 0, {200, 200, 0}}, cover_case{wxColour(0, 0, 128), 128, {200, 200, 0}},
          cover_case{wxColour(0, 0, 128), 255, {200, 200, 0}}}) {
        const std::string label =
            (c.background.GetAsString() + wxString::Format(" alpha %d", c.bg_alpha)).ToStdString();
        set_flag("text_cut_out_text", true);
        kvn_cachedtext::set_default_background(**config, c.background);
        set("text_bg_alpha", c.bg_alpha);
        kvn_cachedtext& media = make_text(text);
        // The loop below uses one pixel index for both buffers, so a difference in size must end
        // the test before anything is read.
        ASSERT_EQ(media.bitmap_width(), reference.bitmap_width()) << label;
        ASSERT_EQ(media.bitmap_height(), reference.bitmap_height()) << label;
        const int ground[3] = {c.background.Red(), c.background.Green(), c.background.Blue()};
        const double a = c.bg_alpha / 255.0;
        int worst = 0;
        int covered = 0;
        for (std::size_t i = 0; i < pixels; ++i) {
            const unsigned char* own = media.pixels() + i * 4;
            const unsigned char* plain = reference.pixels() + i * 4;
            const double alpha = own[3] / 255.0;
            // One channel is enough, because white on black has the same coverage in all three.
            if (plain[0] > 0) ++covered;
            for (int ch = 0; ch < 3; ++ch) {
                const double coverage = plain[ch] / 255.0;
                // At coverage 0.5 over a backdrop channel of 200 with background alpha 0 this
                // gives 127.5 + 100 = 227.5. With no coverage, a background of 128 at alpha 128
                // over a backdrop of 0 gives about 64.
                const double want = 255.0 * coverage + (ground[ch] * a + c.backdrop[ch] * (1.0 - a)) * (1.0 - coverage);
                // The bitmap's colours are not multiplied by their alpha, so the alpha is applied
                // here when the pixel is laid over the backdrop.
                const double got = own[ch] * alpha + c.backdrop[ch] * (1.0 - alpha);
                worst = std::max(worst, static_cast<int>(std::lround(std::abs(got - want))));
            }
        }
        // Colour and alpha are each rounded to eight bits, so a difference of up to 2 levels is
        // accepted.
        EXPECT_LE(worst, 2) << label;
        // The text has anti-aliased edges at all: far more covered pixels
        // than wholly covered ones.
        EXPECT_GT(covered, 2 * count_pixels(reference.pixels(), pixels, 255, cachedtext_is_white)) << label;
    }
}

TEST_F(CachedText, ApostropheRunsDrawTheirWordsInTheirFonts) {
    // Each case against the same words with the fonts spelled out word by
    // word (four apostrophes italic, six bold, ten bold italic: that word
    // only). Lines start at the left; rows compare from the top.
    set_flag("text_cut_out_text", false);
    set("text_Halignment", 0);
    struct style_case {
        const char* text;
        const char* spelled;
    };
    // A run that spans several words must style each of them, and the last case carries it over a
    // line break: "''a;b''" has to look like "''a'';''b''".
    for (const style_case& c : {style_case{"''one two'' three", "''one'' ''two'' three"},
                                style_case{"'''big words''' end", "'''big''' '''words''' end"},
                                style_case{"''mixed words''' end", "''mixed'' ''words'' end"},
                                style_case{"'''''big words''''' end", "'''''big''''' '''''words''''' end"},
                                style_case{"''a;b'' c", "''a'';''b'' c"}}) {
        // The reference stays valid when the next make_text grows the list, because texts holds
        // pointers to the media.
        kvn_cachedtext& styled = make_text(c.text);
        kvn_cachedtext& spelled = make_text(c.spelled);
        // The spelled text has more apostrophes and may be measured in another font, so the two
        // bitmaps can differ in size. Only the area both have is compared.
        const int width = std::min(styled.bitmap_width(), spelled.bitmap_width());
        const int height = std::min(styled.bitmap_height(), spelled.bitmap_height());
        int differing = 0;
        for (int row = 0; row < height; ++row) {
            // Rows are stored bottom-up, so counting from the top starts at the last one: row 0 is
            // y 39 in a bitmap 40 high and y 43 in one 44 high.
            const int ya = styled.bitmap_height() - 1 - row;
            const int yb = spelled.bitmap_height() - 1 - row;
            for (int x = 0; x < width; ++x) {
                const std::size_t at_a = (static_cast<std::size_t>(ya) * styled.bitmap_width() + x) * 4;
                const std::size_t at_b = (static_cast<std::size_t>(yb) * spelled.bitmap_width() + x) * 4;
                if (styled.pixels()[at_a] != spelled.pixels()[at_b]) ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << c.text;
    }
    // The fonts differ from the normal one at all: italic, bold and bold
    // italic words draw other pixels than the plain word.
    kvn_cachedtext& normal = make_text("word");
    const std::size_t normal_bytes = static_cast<std::size_t>(normal.bitmap_width()) * normal.bitmap_height() * 4;
    // A copy of the plain word's bytes, to be compared whole with each styled bitmap.
    const bytes plain(normal.pixels(), normal.pixels() + normal_bytes);
    for (const char* styled_text : {"''word''", "'''word'''", "'''''word'''''"}) {
        kvn_cachedtext& styled = make_text(styled_text);
        const std::size_t styled_bytes = static_cast<std::size_t>(styled.bitmap_width()) * styled.bitmap_height() * 4;
        EXPECT_NE(bytes(styled.pixels(), styled.pixels() + styled_bytes), plain) << styled_text;
    }
}

TEST_F(CachedText, PlacementFollowsAlignmentAndAnchorsAndClipsAtEachEdge) {
    // Cut-out off: the whole bitmap is opaque, the frame around it clear.
    set_flag("text_cut_out_text", false);
    struct place_case {
        int h;
        int v;
        int ax;
        int ay;
    };
    // The nine combinations of alignment come first with anchors at 0. Then anchors push the
    // bitmap over the left, right, bottom and top edge, move it inside the frame, and finally lift
    // it out of the frame altogether.
    for (const place_case& c :
         {place_case{0, 0, 0, 0}, place_case{1, 0, 0, 0}, place_case{2, 0, 0, 0}, place_case{0, 1, 0, 0},
          place_case{1, 1, 0, 0}, place_case{2, 1, 0, 0}, place_case{0, 2, 0, 0}, place_case{1, 2, 0, 0},
          place_case{2, 2, 0, 0}, place_case{0, 1, -10, 0}, place_case{2, 1, 10, 0}, place_case{1, 1, 0, -5},
          place_case{1, 0, 0, -5}, place_case{1, 2, 7, 9}, place_case{1, 1, 0, 400}}) {
        set("text_Halignment", c.h);
        set("text_Valignment", c.v);
        set("text_anchorH", c.ax);
        set("text_anchorV", c.ay);
        kvn_cachedtext& media = make_text("Place me");
        const int bw = media.bitmap_width();
        const int bh = media.bitmap_height();
        const int g = render_size.GetWidth();
        const int d = render_size.GetHeight();
        // y counts from the bottom. Value 0 puts the bitmap at the top, where a positive anchor
        // moves it down; 1 is the bottom and any other value the middle, where a positive anchor
        // moves it up. With a height of 15 and an anchor of -5, the top case starts at 100 - 15 +
        // 5 = 90 and loses its upper 5 rows.
        const int y0 = c.v == 0 ? d - bh - c.ay : c.v == 1 ? c.ay : c.ay + d / 2 - bh / 2;
        // Value 0 is left, 1 centred and any other right, and a positive anchor moves right in all
        // three. Right aligned with an anchor of 10, the bitmap starts at 210 - bw and loses 10
        // columns.
        const int x0 = c.h == 0 ? c.ax : c.h == 1 ? g / 2 + c.ax - bw / 2 : g + c.ax - bw;
        box expected{std::max(x0, 0), std::max(y0, 0), std::min(x0 + bw, g), std::min(y0 + bh, d)};
        // With the anchor at 400 the clipped box has y0 = 400 and y1 = 100. Such an empty result
        // becomes the all -1 box, which is what opaque_box returns when it finds no pixel.
        if (expected.x0 >= expected.x1 || expected.y0 >= expected.y1) expected = box{};
        EXPECT_EQ(opaque_box(draw(media), g, d), expected) << c.h << " " << c.v << " " << c.ax << " " << c.ay;
    }
}

TEST_F(CachedText, ABitmapWiderThanTheFrameKeepsItsPlaceWhenCut) {
    set_flag("text_cut_out_text", false);
    render_size = wxSize(60, 40);
    kvn_cachedtext& media = make_text("A rather long line of words");
    // The case needs a bitmap that is cut on both sides; a narrower one would also give the loop
    // columns outside its buffer.
    ASSERT_GT(media.bitmap_width(), 60);
    const bytes frame = draw(media);
    // The bitmap is centred, so x0 is zero or negative: a width of 200 gives 30 - 100 = -70, and
    // the frame's first column shows the bitmap's column 70.
    const int x0 = 30 - media.bitmap_width() / 2;
    // The frame's column 0 shows the bitmap's column -x0, row 0 its row 0.
    for (int y = 0; y < std::min(40, media.bitmap_height()); ++y) {
        for (int x = 0; x < 60; ++x) {
            const unsigned char* shown = frame.data() + (static_cast<std::size_t>(y) * 60 + x) * 4;
            const unsigned char* own =
                media.pixels() + (static_cast<std::size_t>(y) * media.bitmap_width() + (x - x0)) * 4;
            ASSERT_EQ(shown[0], own[0]) << x << "," << y;
        }
    }
}

TEST_F(CachedText, TwoTextsInOneFrameEachShowTheirOwnText) {
    set_flag("text_cut_out_text", false);
    kvn_cachedtext& first = make_text("First");
    kvn_cachedtext& second = make_text("Second text here");
    const bytes alone_first = draw(first);
    const bytes alone_second = draw(second);
    // If the two pictures were alike, the repeated draws below could not tell whose text is shown.
    ASSERT_NE(alone_first, alone_second);
    // All texts draw into one output texture, so each is drawn again after the other to show that
    // nothing of the other's frame is left in it.
    EXPECT_EQ(draw(first), alone_first);
    EXPECT_EQ(draw(second), alone_second);
}

TEST_F(CachedText, FontsOf48PixelsAndMoreGetTheOutlinePass) {
    kvn_cachedtext::set_default_outline(**config, wxColour(0, 255, 0));
    set("outline_width", 1);
    render_size = wxSize(400, 120);
    // The largest font size below 48 pixels of height and the smallest at
    // 48 or more.
    int below = 0;
    int above = 0;
    // The pixel height of a font size depends on the installed font, so the sizes on either side
    // of the limit are searched for. The loop ends at the first size that reaches the limit, which
    // leaves below at the last one under it.
    for (int size = 20; size < 80 && above == 0; ++size) {
        kvn_cachedtext::set_default_font(**config, wxString::Format("DejaVu Sans %dpx", size));
        const int height = kvn_cachedtext::font_pixel_height(**config);
        if (height < kvn_cachedtext::outline_font_height) below = size;
        if (height >= kvn_cachedtext::outline_font_height) above = size;
    }
    ASSERT_GT(below, 0);
    ASSERT_GT(above, 0);
    // The outline width is 1 for both sizes, so only the font's height decides whether green
    // appears.
    for (const auto& [size, outlined] : {std::pair{below, false}, std::pair{above, true}}) {
        kvn_cachedtext::set_default_font(**config, wxString::Format("DejaVu Sans %dpx", size));
        kvn_cachedtext& media = make_text("Outline");
        const bytes frame = draw(media);
        const std::size_t pixels = static_cast<std::size_t>(render_size.GetWidth()) * render_size.GetHeight();
        // Half alpha is enough for the thin outline, while the white check after it asks for
        // wholly opaque text at both sizes.
        EXPECT_EQ(count_pixels(frame.data(), pixels, 128, cachedtext_is_green) > 0, outlined) << size;
        EXPECT_GT(count_pixels(frame.data(), pixels, 255, cachedtext_is_white), 0) << size;
    }
}

TEST_F(CachedText, TextRoundTripsThroughMediaTextElement) {
    kvn_cachedtext& media = make_text("Line one\nLine two");
    TiXmlElement parent("Media");
    media.write_settings_xml(&parent);
    const TiXmlElement* element = parent.FirstChildElement("MediaText");
    // The attribute is read through this pointer next, so a missing element has to end the test
    // here.
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->Attribute("Text"), "Line one;Line two");
    kvn_cachedtext& copy = make_text("");
    copy.read_settings_xml(&parent);
    EXPECT_EQ(copy.text(), "Line one;Line two");
    TiXmlElement without("Media");
    without.InsertEndChild(TiXmlElement("MediaText"));
    // The element is there but has no Text attribute; reading it must leave the earlier text alone
    // and not empty it.
    copy.read_settings_xml(&without);
    EXPECT_EQ(copy.text(), "Line one;Line two");
}

TEST_F(CachedText, SettextReplacesTheTextAndEveryOtherMessageIsRefused) {
    kvn_cachedtext& media = make_text("Before");
    struct message_case {
        std::vector<std::string> arguments;
        std::string id;
        bool answer;
        const char* text;
    };
    // All messages go to the same media in this order, so a refused one has to leave "With id"
    // from the second case. With an id given, the first argument must be that id and the command
    // follows it; without one the command comes first. The command is matched by case, needs its
    // text argument, and takes percent signs literally.
    for (const message_case& c :
         {message_case{{"settext", "Encore"}, "", true, "Encore"},
          message_case{{"clip7", "settext", "With id"}, "clip7", true, "With id"},
          message_case{{"SetText", "No"}, "", false, "With id"}, message_case{{"settext"}, "", false, "With id"},
          message_case{{"other", "settext"}, "", false, "With id"},
          message_case{{"settext", "%s%n%d"}, "", true, "%s%n%d"}}) {
        EXPECT_EQ(media.process_osc_message(string_message(c.arguments), c.id), c.answer) << c.arguments[0];
        EXPECT_EQ(media.text(), c.text);
        // The media's name follows its text, also after a refused message.
        EXPECT_EQ(media.get_name(), c.text);
    }
}

TEST_F(CachedText, LongTextsAreCutAtTheLimit) {
    kvn_test::log_recorder log;
    // The character takes two bytes in UTF-8, so the checks below show that the limit counts
    // characters and not bytes: 4096 of the 5000 remain.
    kvn_cachedtext& media = make_text(wxString(wxUniChar(0x00e9), 5000));
    EXPECT_EQ(media.text().length(), kvn_cachedtext::max_text_length);
    EXPECT_EQ(media.text(), wxString(wxUniChar(0x00e9), kvn_cachedtext::max_text_length));
    const auto texts = log.texts(wxLOG_Message);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.find("cut to 4096") != std::string::npos; }));
}

TEST_F(CachedText, NoMemoryForTheBitmapReportsAndKeepsNoPixels) {
    kvn_test::log_recorder log;
    int calls = 0;
    // The allocator given here counts its calls and returns null, which stands for a system
    // without memory. The text is set separately afterwards, since make_text leaves an empty one
    // alone.
    kvn_cachedtext& media = make_text("", [&calls](std::uint64_t) {
        ++calls;
        return std::unique_ptr<unsigned char[]>();
    });
    media.set_text("Anything");
    // Shows that the bitmap's memory is really asked of this allocator; otherwise the checks below
    // would prove nothing about the failure.
    EXPECT_GT(calls, 0);
    // Size and pointer go to zero together, so that code looping over width times height never
    // touches the null buffer.
    EXPECT_EQ(media.bitmap_width(), 0);
    EXPECT_EQ(media.bitmap_height(), 0);
    EXPECT_EQ(media.pixels(), nullptr);
    const auto texts = log.texts(wxLOG_Message);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.find("ME007: No memory left for text creation") != std::string::npos;
    }));
    // Only the background shows.
    const bytes frame = draw(media);
    // A minimum alpha of 1 finds even the faintest pixel, so the empty box means that nothing was
    // drawn over the clear frame.
    EXPECT_EQ(opaque_box(frame, render_size.GetWidth(), render_size.GetHeight(), 1), box{});
}

TEST_F(CachedText, SharedTexturesFollowTheRenderSizeAndGoBackWithTheLastText) {
    kvn_cachedtext& media = make_text("Size");
    draw(media);
    // output_texture is asked of the class and not of the media, because the texture is shared by
    // all texts.
    EXPECT_EQ(pooled_texture_size(GL_TEXTURE_2D, kvn_cachedtext::output_texture()), std::make_pair(200, 100));
    render_size = wxSize(120, 80);
    // The callback reads render_size again for this draw, so the shared texture has to change its
    // size without a new media.
    draw(media);
    EXPECT_EQ(pooled_texture_size(GL_TEXTURE_2D, kvn_cachedtext::output_texture()), std::make_pair(120, 80));
    // This destroys the only text alive, and with it the shared texture must be given back: the id
    // reads 0.
    texts.clear();
    EXPECT_EQ(kvn_cachedtext::output_texture(), 0u);
}

}  // namespace

TEST_F(CachedText, AFontDescriptionOfAnotherSystemGivesTheGuiFontLoggedOnce) {
    kvn_test::log_recorder log;
    kvn_cachedtext::set_default_font(**config, "0;-13;0;0;0;400;0;0;0;0;3;2;1;34;Arial");
    const wxFont font = kvn_cachedtext::default_font(**config);
    // The second call reads the same unreadable description again, so that a message logged on
    // each reading would be counted twice.
    kvn_cachedtext::default_font(**config);
    EXPECT_EQ(font.GetNativeFontInfoDesc(), wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetNativeFontInfoDesc());
    EXPECT_GT(kvn_cachedtext::font_pixel_height(**config), 4);
    const auto texts = log.texts(wxLOG_Message);
    // At most one message is accepted, and none passes as well.
    EXPECT_LE(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) {
                                return t.find("Text font description not readable") != std::string::npos;
                            }),
              1);
    kvn_cachedtext& media = make_text("Still drawn");
    // The replacement font must still measure and draw text, which a bitmap wider than 10 pixels
    // shows.
    EXPECT_GT(media.bitmap_width(), 10);
}
