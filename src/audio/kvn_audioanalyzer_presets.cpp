// The audio analyzer's presets: a preset text is a name, "##" and the data
// "n,w,p,s,...,dimmer,softness,device,channel" (floats with six decimals).
#include <tinyxml.h>

#include <charconv>
#include <memory>
#include <optional>

#include "audio/kvn_analyzer_slider.h"
#include "audio/kvn_audioanalyzer.h"
#include "audio/kvn_audioanalyzer_stream.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/text/kvn_number_text.h"

namespace {

constexpr const char* preset_element = "analyzerpresets";
constexpr const char* preset_attribute = "preset";

// Every piece between separators, empty ones included ("a##b": a, "", b).
std::vector<std::string> split(const std::string& text, char separator) {
    // The result holds at least one piece, since the remainder after the last separator is added
    // even when it is empty; callers may therefore use front() and back() without a check.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find(separator, start);
        if (found == std::string::npos) break;
        pieces.push_back(text.substr(start, found - start));
        start = found + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// "%f": six decimals, whatever the locale.
std::string fixed_text(float value) {
    char buffer[64];
    // The error code goes unchecked because the text fits: the largest float has 39 digits before
    // the point, which with sign, point and six decimals makes 47 of the 64 characters.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, written.ptr);
}

float float_of(const std::string& text, float fallback) {
    const std::optional<double> value = kvn_number_text::scan_double(text.c_str());
    return value ? static_cast<float>(*value) : fallback;
}

int int_of(const std::string& text, int fallback) {
    const std::optional<int> value = kvn_number_text::scan_int(text.c_str());
    return value ? *value : fallback;
}

// The pieces of a preset's data, read in turn; past the end they read empty.
class preset_reader {
public:
    explicit preset_reader(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
    // Past the end at_ stays put, so reading on is harmless and done() stays true.
    std::string next() { return at_ < pieces_.size() ? pieces_[at_++] : std::string(); }
    bool done() const { return at_ >= pieces_.size(); }

private:
    std::vector<std::string> pieces_;
    std::size_t at_ = 0;
};

}  // namespace

const std::vector<std::string>& kvn_audioanalyzer::builtin_presets() {
    static const std::vector<std::string> presets{
        "Two Sliders##2,0.05,0.25,0.5,0.05,0.75,0.5,20,1.1,0,0",
        "Three Sliders##3,0.26,0.20,0.37,0.22,0.83,0.36,0.26,0.52,0.36,40,0.5,1,1"};
    return presets;
}

void kvn_audioanalyzer::apply_preset(const std::string& text) {
    // The sliders go before the text is checked: a text without '#' leaves the analyzer with no
    // sliders and its other settings unchanged.
    clear_sliders();
    const std::vector<std::string> parts = split(text, '#');
    if (parts.size() < 2) return;
    // "A##2,..." splits into "A", "" and the data; taking the last piece means a '#' inside the
    // name does no harm.
    preset_reader reader(split(parts.back(), ','));
    const int count = int_of(reader.next(), 0);
    if (reader.done()) return;
    for (int i = 0; i < count; ++i) {
        // Width comes before position in the data, but add_slider takes the position first. In
        // "Two Sliders" the first slider reads width 0.05, position 0.25 and sensitivity 0.5, the
        // second 0.05, 0.75 and 0.5, which leaves 20, 1.1, 0, 0 for the tail.
        const float width = float_of(reader.next(), 0.0f);
        const float position = float_of(reader.next(), 0.0f);
        const float sensitivity = float_of(reader.next(), 0.0f);
        add_slider(position, width, sensitivity);
        // This also bounds a count larger than the data: a count of 1000 followed by three values
        // adds one slider and returns, with dimmer, softness, device and channel left as they
        // were.
        if (reader.done()) return;
    }
    for (;;) {
        dimmer_.store(float_of(reader.next(), 0.0f));
        softness_.store(float_of(reader.next(), 0.0f));
        device_selector_.store(int_of(reader.next(), 1));
        const int channel = int_of(reader.next(), 0);
        const std::size_t channels = stream_.output_channel_count();
        // The stored channel may come from a device with more outputs: channel 1 is kept on a
        // stereo stream but becomes 0 on a mono one, and without a stream the count is 0, so it
        // becomes 0 too.
        channel_index_.store(channel >= 0 && static_cast<std::size_t>(channel) < channels ? channel : 0);
        if (reader.done()) return;
    }
}

void kvn_audioanalyzer::save_preset(const std::string& name) {
    const std::vector<std::string> name_parts = split(name, '#');
    // A whole preset text given as the name is cut back to its name: "Foo##2,0.1" gives three
    // pieces and keeps "Foo".
    const std::string kept_name = name_parts.size() > 2 ? name_parts.front() : name;
    std::vector<std::string> presets;
    for (const std::string& preset : user_presets_) {
        const std::vector<std::string> parts = split(preset, '#');
        // Leaving out the preset of the same name makes saving a replacement that moves it to the
        // end of the list. Entries with fewer than three pieces are dropped as well.
        if (parts.size() > 2 && parts.front() != kept_name) presets.push_back(preset);
    }
    // The order written from here on must match the order in which apply_preset() reads.
    std::string text = kept_name + "##" + std::to_string(slider_count()) + ",";
    for (std::size_t i = 0; i < slider_count(); ++i) {
        const kvn_analyzer_slider& slider = *slider_at(i);
        text += fixed_text(slider.width()) + "," + fixed_text(slider.position()) + "," +
                fixed_text(slider.sensitivity()) + ",";
    }
    text += fixed_text(dimmer_.load()) + "," + fixed_text(softness_.load()) + "," +
            std::to_string(device_selector_.load()) + "," + std::to_string(channel_index_.load());
    presets.push_back(text);
    store_user_presets(presets);
}

void kvn_audioanalyzer::delete_user_preset(std::size_t index) {
    if (index >= user_presets_.size()) return;
    // The edit is made on a copy; user_presets_ itself changes in store_user_presets(), after the
    // config.
    std::vector<std::string> presets = user_presets_;
    presets.erase(presets.begin() + static_cast<std::ptrdiff_t>(index));
    store_user_presets(presets);
}

void kvn_audioanalyzer::reload_user_presets() {
    // Clearing first means that a missing section gives an empty list, not the previous one.
    user_presets_.clear();
    const std::unique_ptr<TiXmlElement> section = config_.get_section_copy(kvn_settings::analyzer_presets_section);
    if (!section) return;
    for (const TiXmlElement* child = section->FirstChildElement(preset_element); child;
         child = child->NextSiblingElement(preset_element))
        if (const char* text = child->Attribute(preset_attribute)) user_presets_.emplace_back(text);
}

void kvn_audioanalyzer::store_user_presets(const std::vector<std::string>& presets) {
    TiXmlElement section("analyzer");
    for (const std::string& preset : presets) {
        auto child = std::make_unique<TiXmlElement>(preset_element);
        child->SetAttribute(preset_attribute, preset.c_str());
        // LinkEndChild takes ownership of the node, hence the release(); the section deletes its
        // children when it goes out of scope.
        section.LinkEndChild(child.release());
    }
    config_.replace_section_children(kvn_settings::analyzer_presets_section, section);
    // The list in memory follows the config, so the next save or delete starts from what was
    // written here.
    user_presets_ = presets;
}
