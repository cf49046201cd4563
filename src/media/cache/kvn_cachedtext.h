// kvn_cachedtext: the media kind of a plain text such as a subtitle (kind
// 6). The text is drawn once per change with the configured font into a
// bitmap (bottom row first, RGBA) and every frame uploaded into one
// render-size texture shared by all text media. Words may carry a colour
// code ("#rrggbb", from that word on) and apostrophe runs (''italic'',
// '''bold''', '''''bold italic'''''). Placement, colours, cut-out (by the
// glyphs' coverage, so anti-aliased edges stay) and
// outline are the settings of /media/text/, read each time they are used.
// Fonts of 48 pixels and more go through an outline program on the way
// from the work texture into the output texture.
//
// A text media has no file: its name starts with "(kvn_text)" and a
// number. Its text arrives through set_text, the "MediaText" settings
// element or the remote command "settext"; texts are cut at
// max_text_length characters.
//
// Threads: everything, the shared textures and counters too, on the GUI
// thread that owns the GL context.
#pragma once
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/system/kvn_instancecounted.h"
#include "media/cache/kvn_cached_media.h"

class kvn_config;
class kvn_media_factory;
class wxBitmap;
class wxDC;
class wxImage;
class wxMemoryDC;

class kvn_cachedtext : public kvn_cached_media, public kvn_instancecounted<kvn_cachedtext> {
public:
    // The program's render size now.
    using render_size_source = std::function<wxSize()>;
    // Bytes for a bitmap or pixel buffer; null when there is no memory.
    using byte_allocator = std::function<std::unique_ptr<unsigned char[]>(std::uint64_t bytes)>;

    static constexpr std::size_t max_text_length = 4096;
    static constexpr int outline_font_height = 48;

    kvn_cachedtext(kvn_config& config, render_size_source render_size, byte_allocator allocate = {});
    ~kvn_cachedtext() override;

    void write_settings_xml(TiXmlElement* parent) override;
    void read_settings_xml(TiXmlElement* parent) override;
    bool process_osc_message(const kvn_osc_received_message& message, const std::string& osc_id) override;
    int get_media_kind() const override;
    bool openVerifyInit(const wxString& name) override;
    void prepare_frame(int frame, int frames_ahead) override;
    void loadFrameIntoTexture(unsigned& frame, clip_ref clip, int offset) override;
    bool shows_layer_widgets() const override;
    wxString get_display_name() const override;
    wxString get_name() const override;

    // Stores the text (line breaks as ";", cut at max_text_length) and
    // builds its pixels.
    void set_text(const wxString& text);
    const wxString& text() const { return text_; }
    int bitmap_width() const { return bitmap_width_; }
    int bitmap_height() const { return bitmap_height_; }
    // The built pixels, RGBA, bottom row first; null before the first text.
    const unsigned char* pixels() const { return pixels_.get(); }

    // Draws text into a new bitmap selected into dc (an empty text becomes
    // " "); an invalid bitmap when out of memory.
    wxBitmap render_text_bitmap(wxMemoryDC& dc, wxString& text, std::uint64_t& pixel_count, int& width,
                                int& height) const;

    // Shared with the text media's settings dialog; kept in config.
    static wxString get_default_font(kvn_config& config);
    static void set_default_font(kvn_config& config, const wxString& font_string);
    static wxColour get_default_background(kvn_config& config);
    static void set_default_background(kvn_config& config, const wxColour& colour);
    static wxColour get_default_foreground(kvn_config& config);
    static void set_default_foreground(kvn_config& config, const wxColour& colour);
    static wxColour get_default_outline(kvn_config& config);
    static void set_default_outline(kvn_config& config, const wxColour& colour);
    static wxColour get_colour_setting(kvn_config& config, const char* key, const wxColour& fallback);
    static void set_colour_setting(kvn_config& config, const char* key, const wxColour& colour);

    static wxString encode_line_breaks(const wxString& text);
    static wxString decode_line_breaks(const wxString& text);
    static std::array<float, 4> colour_to_rgba_floats(const wxColour& colour);
    // The default font, from font_string or the GUI font when the toolkit
    // cannot read that description (logged once).
    static wxFont default_font(kvn_config& config);
    // The pixel height of the default font (48 and more: outline pass).
    static int font_pixel_height(kvn_config& config);
    // The name counter of openVerifyInit (class-wide, from 0).
    static unsigned next_name_number();

    // The output texture every text media draws into (0 while none lives).
    static unsigned output_texture();

    // Registers the kind's constructor (kind 6) in the factory; its media
    // read the store (which outlives the factory).
    static void register_kind(kvn_media_factory& factory, kvn_config& config, render_size_source render_size);

private:
    struct markup_context;
    struct text_colours;

    void build_text_pixels();
    // render_text_bitmap in the given colours.
    wxBitmap draw_text_bitmap(wxMemoryDC& dc, wxString& text, std::uint64_t& pixel_count, int& width, int& height,
                              const text_colours& colours) const;
    // The text drawn in the colours, bottom row first; invalid when out of
    // memory.
    wxImage text_image(const text_colours& colours, std::uint64_t& pixel_count, int& width, int& height);
    void draw_markup_line(markup_context& context, const wxString& line) const;
    std::unique_ptr<unsigned char[]> allocate_bytes(std::uint64_t bytes) const;
    void keep_no_pixels();
    // Makes the shared textures again when the render size changed.
    void refresh_shared_textures(const wxSize& render_size);
    void upload_clipped_text(unsigned target, const wxSize& render_size);
    void draw_outline_pass();

    render_size_source render_size_;
    byte_allocator allocate_;
    wxString text_;
    std::shared_ptr<unsigned char[]> pixels_;
    int bitmap_width_ = 0;
    int bitmap_height_ = 0;
    // Whether the last prepare_frame uploaded a rectangle.
    bool uploaded_ = false;
    // Set by prepare_frame, taken by the next loadFrameIntoTexture.
    bool prepared_ = false;
};
