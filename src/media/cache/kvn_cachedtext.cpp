/*
 * Holds one text and its settings, and rebuilds its pixels whenever the text is set. The settings
 * element and the remote command both end in set_text, which cuts the text, turns line breaks into
 * ";" and calls build_text_pixels. Font and colours are read from the store through static
 * getters, so a changed setting reaches the built pixels only at the next set_text. Opening gives
 * the media its name and frame size but builds no pixels. The name counter and the font failure
 * flag are shared by all text media.
 */
#include "media/cache/kvn_cachedtext.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <tinyxml.h>

#include <new>
#include <string>

#include "control/kvn_osc_received_message.h"
#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/xml/kvn_xml_text.h"
#include "media/kvn_media_factory.h"

namespace {

constexpr const char* cachedtext_section = "/media/text/";
constexpr const char* cachedtext_prefix = "(kvn_text)";

// openVerifyInit's name counter, shared by every text media.
unsigned cachedtext_name_counter = 0;
// The font description the toolkit could not read, reported once.
bool cachedtext_font_failure_reported = false;

// The nothrow form turns a failed allocation into null, which callers test instead of catching.
// The size check matters where size_t is narrower than 64 bits: the cast would otherwise ask for
// too few bytes.
std::unique_ptr<unsigned char[]> cachedtext_plain_allocate(std::uint64_t bytes) {
    if (bytes > SIZE_MAX) return nullptr;
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[static_cast<std::size_t>(bytes)]);
}

std::string cachedtext_colour_section(const char* key) { return std::string(cachedtext_section) + key; }

// Wraps instead of clamping: 256 becomes 0 and -1 becomes 255.
unsigned char cachedtext_low_byte(int value) { return static_cast<unsigned char>(value & 0xff); }

}  // namespace

kvn_cachedtext::kvn_cachedtext(kvn_config& config, render_size_source render_size, byte_allocator allocate)
    : kvn_cached_media(config), render_size_(std::move(render_size)), allocate_(std::move(allocate)) {
    // Calling an empty std::function throws, so a missing allocator is replaced once here and
    // allocate_bytes needs no test.
    if (!allocate_) allocate_ = cachedtext_plain_allocate;
}

void kvn_cachedtext::register_kind(kvn_media_factory& factory, kvn_config& config, render_size_source render_size) {
    // The store is captured by reference and must live as long as the factory can create media;
    // each media gets its own copy of render_size.
    factory.register_constructor(kvn_media_kind::text, [&config, render_size = std::move(render_size)] {
        return std::make_unique<kvn_cachedtext>(config, render_size);
    });
}

int kvn_cachedtext::get_media_kind() const { return kvn_media_kind::text; }

bool kvn_cachedtext::shows_layer_widgets() const { return false; }

wxString kvn_cachedtext::get_display_name() const { return text_; }

wxString kvn_cachedtext::get_name() const { return text_; }

// The number the next open without the prefix will use; reading it does not advance it.
unsigned kvn_cachedtext::next_name_number() { return cachedtext_name_counter; }

bool kvn_cachedtext::openVerifyInit(const wxString& name) {
    wxString full = name;
    // A name that already has the prefix is kept and takes no number. Otherwise, with the counter
    // at 7, "news" becomes "(kvn_text)news7" and the counter moves to 8.
    if (!name.StartsWith(cachedtext_prefix)) {
        full = wxString(cachedtext_prefix) + name + wxString::Format("%u", cachedtext_name_counter);
        ++cachedtext_name_counter;
    }
    set_filename(wxFileName(full));
    const wxSize size = render_size_ ? render_size_() : wxSize(0, 0);
    const int standard_time = config_.get_int(cachedtext_section, "text_standard_time", 10000);
    setup_frames(size.GetWidth(), size.GetHeight(), 1, static_cast<float>(standard_time), false);
    return true;
}

void kvn_cachedtext::write_settings_xml(TiXmlElement* parent) {
    if (parent == nullptr) return;
    TiXmlElement element("MediaText");
    element.SetAttribute("Text", kvn_xml_text::to_narrow(text_));
    // InsertEndChild stores a clone, so the local element may go out of scope.
    parent->InsertEndChild(element);
}

void kvn_cachedtext::read_settings_xml(TiXmlElement* parent) {
    if (parent == nullptr) return;
    const TiXmlElement* element = parent->FirstChildElement("MediaText");
    // A missing element or attribute leaves the current text and pixels as they were; an empty
    // attribute does set the text.
    if (element == nullptr) return;
    const char* value = element->Attribute("Text");
    if (value == nullptr) return;
    set_text(kvn_xml_text::from_narrow(value));
}

bool kvn_cachedtext::process_osc_message(const kvn_osc_received_message& message, const std::string& osc_id) {
    // With an osc_id, argument 0 is skipped: the command is argument 1 and the text argument 2, so
    // at least 3 arguments are needed. Without one they are arguments 0 and 1, and 2 are enough.
    const std::size_t command = osc_id.empty() ? 0 : 1;
    if (message.argument_count() < command + 2) return false;
    if (!osc_arg_is_string(message, command, "settext")) return false;
    if (message.type_tag(command + 1) != 's') return false;
    set_text(wxString::FromUTF8(message.string_value(command + 1)));
    return true;
}

void kvn_cachedtext::set_text(const wxString& text) {
    wxString kept = text;
    // Cutting before the encoding is enough, because that swaps one character for one and cannot
    // lengthen the text.
    if (kept.length() > max_text_length) {
        KVN_INFO(wxString::Format("Text of %zu characters cut to %zu", kept.length(), max_text_length));
        kept.Truncate(max_text_length);
    }
    text_ = encode_line_breaks(kept);
    build_text_pixels();
}

wxString kvn_cachedtext::encode_line_breaks(const wxString& text) {
    wxString encoded = text;
    encoded.Replace("\n", ";");
    return encoded;
}

// Not an exact inverse: a ";" typed in the text also comes back as a line break.
wxString kvn_cachedtext::decode_line_breaks(const wxString& text) {
    wxString decoded = text;
    decoded.Replace(";", "\n");
    return decoded;
}

std::array<float, 4> kvn_cachedtext::colour_to_rgba_floats(const wxColour& colour) {
    return {colour.Red() / 255.0f, colour.Green() / 255.0f, colour.Blue() / 255.0f, 1.0f};
}

std::unique_ptr<unsigned char[]> kvn_cachedtext::allocate_bytes(std::uint64_t bytes) const {
    // A supplied allocator may throw or return null; both reach the callers as null.
    try {
        return allocate_(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// --- settings ----------------------------------------------------------------

wxColour kvn_cachedtext::get_colour_setting(kvn_config& config, const char* key, const wxColour& fallback) {
    const std::string section = cachedtext_colour_section(key);
    const int red = config.get_int(section, "col_r", fallback.Red());
    const int green = config.get_int(section, "col_g", fallback.Green());
    const int blue = config.get_int(section, "col_b", fallback.Blue());
    return wxColour(cachedtext_low_byte(red), cachedtext_low_byte(green), cachedtext_low_byte(blue), 255);
}

void kvn_cachedtext::set_colour_setting(kvn_config& config, const char* key, const wxColour& colour) {
    const std::string section = cachedtext_colour_section(key);
    config.set_int(section, "col_r", colour.Red());
    config.set_int(section, "col_g", colour.Green());
    config.set_int(section, "col_b", colour.Blue());
}

wxString kvn_cachedtext::get_default_font(kvn_config& config) {
    const wxString fallback = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetNativeFontInfoDesc();
    return wxString::FromUTF8(config.get_string(cachedtext_section, "font_string", fallback.utf8_string()));
}

void kvn_cachedtext::set_default_font(kvn_config& config, const wxString& font_string) {
    config.set_string(cachedtext_section, "font_string", font_string.utf8_string());
}

wxColour kvn_cachedtext::get_default_background(kvn_config& config) {
    return get_colour_setting(config, "textBG", wxColour(0, 0, 0));
}

void kvn_cachedtext::set_default_background(kvn_config& config, const wxColour& colour) {
    set_colour_setting(config, "textBG", colour);
}

wxColour kvn_cachedtext::get_default_foreground(kvn_config& config) {
    return get_colour_setting(config, "textFG", wxColour(192, 192, 192));
}

void kvn_cachedtext::set_default_foreground(kvn_config& config, const wxColour& colour) {
    set_colour_setting(config, "textFG", colour);
}

wxColour kvn_cachedtext::get_default_outline(kvn_config& config) {
    return get_colour_setting(config, "textOutline", wxColour(0, 0, 0));
}

void kvn_cachedtext::set_default_outline(kvn_config& config, const wxColour& colour) {
    set_colour_setting(config, "textOutline", colour);
}

wxFont kvn_cachedtext::default_font(kvn_config& config) {
    const wxString description = get_default_font(config);
    wxFont font;
    // Tested left to right, so an empty description never reaches the toolkit; it ends at the GUI
    // font as well.
    if (!description.empty() && font.SetNativeFontInfo(description) && font.IsOk()) return font;
    if (!cachedtext_font_failure_reported) {
        cachedtext_font_failure_reported = true;
        KVN_INFO("Text font description not readable, the GUI font is used: " + description);
    }
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
}

int kvn_cachedtext::font_pixel_height(kvn_config& config) {
    // A memory DC needs a bitmap selected to measure text; one pixel is enough.
    wxBitmap canvas(1, 1, 24);
    wxMemoryDC dc(canvas);
    dc.SetFont(default_font(config));
    return dc.GetCharHeight();
}
