/*
 * Carries audio from sample blocks to control values and keeps the analyzer's state in XML. For
 * each block, analyze_block computes the bands, smooths them into display_ and has measure_sliders
 * derive one level per slider; update later passes those levels on and advances the beat phase on
 * the GUI thread. The two threads meet in atomics: softness_ and dimmer_ go towards the audio
 * side, display_ and the measured levels come back. Loading checks all slider ids before it
 * changes anything, and a show and a standalone file share store_xml and load_xml.
 */
#include "audio/kvn_audioanalyzer.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

#include "audio/kvn_analyzer_slider.h"
#include "audio/kvn_audioanalyzer_stream.h"
#include "audio/kvn_audiomixer.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/text/kvn_number_text.h"
#include "foundation/xml/kvn_xml_values.h"

namespace {

namespace s = kvn_settings;

// A LocalID text: an id in 0..max_local_id, nothing else after it.
std::optional<std::int32_t> parse_local_id(const char* text) {
    // strtoll sets errno on overflow but never clears it, so a stale ERANGE would reject a good
    // id.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // No digits at all leaves end at text, and trailing characters leave it short of the
    // terminator: "" and "12a" both fail, while "12" passes.
    if (end == text || *end != '\0' || errno == ERANGE) return std::nullopt;
    // The range is checked while the value is still a long long, so the narrowing below cannot
    // change it.
    if (value < 0 || value > kvn_analyzer_sliders_container::max_local_id) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// The local ids the sliders of a container element name (a missing LocalID
// repeats the previous one, 0 for the first); empty when one is bad.
std::optional<std::vector<std::int32_t>> listed_local_ids(const TiXmlElement& container) {
    std::vector<std::int32_t> ids;
    std::int32_t previous = 0;
    for (const TiXmlElement* slider = container.FirstChildElement(kvn_analyzer_slider::element_name); slider;
         slider = slider->NextSiblingElement(kvn_analyzer_slider::element_name)) {
        // Ids stay parallel to the slider elements: LocalIDs 3, none, 5 give 3, 3, 5.
        if (const char* text = slider->Attribute("LocalID")) {
            const std::optional<std::int32_t> id = parse_local_id(text);
            if (!id) return std::nullopt;
            previous = *id;
        }
        ids.push_back(previous);
    }
    return ids;
}

// Only differences of these values are meaningful, since the 32 bits wrap after about 49.7 days.
std::uint32_t engine_time_low_bits() { return static_cast<std::uint32_t>(kvn_shell::engine_time_ms()); }

}  // namespace

kvn_audioanalyzer::kvn_audioanalyzer(kvn_config& config, kvn_modal_dialogs& dialogs,
                                     const kvn_audioanalyzer_stream& stream, kvn_audiomixer* mixer)
    : kvn_filesaveable(config, dialogs, "audioanalyzer", "*.audioanalyzer", translate("Select an audio analyzer file")),
      config_(config),
      stream_(stream),
      mixer_(mixer),
      beat_detector_(stream) {
    set_window_name(translate("Audio Analyzer"), self());
    set_group_index(2);
    set_size_share(0.2f);
    // Comes before softness_ and dimmer_ are read from the settings, so the stored settings win
    // over whatever the preset leaves in them.
    apply_preset(builtin_presets().front());
    beat_slider_.set_address("/kvn/beatslider");
    tap_button_.set_address("/kvn/beatbutton");
    beat_circle_.set_address("/kvn/beatcircle");
    tap_button_.set_name(translate("beat tap button.(counts mouseup AND mousedown)"));
    softness_.store(static_cast<float>(config_.get(s::generators_analyzersoftness)));
    dimmer_.store(static_cast<float>(config_.get(s::generators_analyzerdimmer)));
    // Without this the first update would step the phase by the whole engine time instead of the
    // time since construction.
    last_update_time_ = static_cast<std::int32_t>(engine_time_low_bits());
    // Must stay last: from here on the audio callback can call feed, which uses the members set up
    // above.
    if (mixer_) mixer_->set_analyzer(this);
}

kvn_audioanalyzer::~kvn_audioanalyzer() {
    // Must come before clear_sliders, because measure_sliders walks the sliders on the audio
    // thread.
    if (mixer_) mixer_->set_analyzer(nullptr);
    config_.set(s::generators_analyzersoftness, static_cast<double>(softness_.load()));
    config_.set(s::generators_analyzerdimmer, static_cast<double>(dimmer_.load()));
    clear_sliders();
}

// ---- analysis (audio thread) --------------------------------------------

void kvn_audioanalyzer::analyze_block(const std::int16_t* block) {
    if (kvn_shell::is_shutting_down()) return;
    analysis_.analyze(block, bands_);
    const float soft = softness_.load(std::memory_order_relaxed);
    for (std::size_t b = 0; b < bands_.size(); ++b) {
        // display_ is also the filter's memory: the value shown after the last block is the
        // starting point for this one.
        const float shown = display_[b].load(std::memory_order_relaxed);
        // Moves the shown level towards the new one by the share soft. With 100 shown, a new band
        // of 200 and soft 0.25 the result is 125; soft 1 follows at once and soft 0 freezes the
        // display.
        levels_[b] = shown - soft * (shown - bands_[b]);
        display_[b].store(levels_[b], std::memory_order_relaxed);
    }
    measure_sliders(levels_);
    // The detector gets the raw samples, so softness and dimmer have no influence on the detected
    // beat.
    beat_detector_.feed(block);
}

// Each slider sums the bands under a triangle centred on its position, with weight 1 at the centre
// falling to 0 at a distance of width. At position 0.5 and width 0.05, band 64 counts fully, band
// 67 (0.023 away) about 0.53, and bands 58 to 70 are the ones that contribute.
void kvn_audioanalyzer::measure_sliders(const std::array<float, band_count>& levels) {
    const float divisor = dimmer_.load(std::memory_order_relaxed);
    for_each_slider([&levels, divisor](kvn_analyzer_slider& slider) {
        const float position = slider.position();
        const float width = slider.width();
        float sum = 0.0f;
        for (std::size_t b = 0; b < levels.size(); ++b) {
            const float x = static_cast<float>(b) / static_cast<float>(band_count);
            const auto t = static_cast<float>(std::fabs(static_cast<double>(x) - position));
            // As t is never negative, this test also rules out a division by a zero width.
            if (width > t) sum += (1.0f - t / width) * levels[b];
        }
        float level = divisor > 0.0f ? slider.sensitivity() * sum / divisor : 0.0f;
        // Written as a negation so that NaN becomes 0 too; a plain level < 0 would let it through.
        if (!(level >= 0.0f)) level = 0.0f;
        slider.set_measured_level(std::min(level, 1.0f));
    });
}

float kvn_audioanalyzer::graph_scale() const {
    const float value = dimmer_.load();
    return value > 0.0f ? value : least_graph_scale;
}

// ---- tempo and beat phase (GUI thread) ----------------------------------

float kvn_audioanalyzer::compute_bpm() {
    const int from = config_.get(s::generators_beatdetectiontype);
    return tempo_.compute(from, static_cast<float>(kvn_shell::engine_time_ms()), beat_detector_);
}

void kvn_audioanalyzer::tap() { tempo_.add_tap(static_cast<float>(kvn_shell::engine_time_ms())); }

void kvn_audioanalyzer::update() {
    // The slider itself holds the phase, so a value set on it from elsewhere is where the beat
    // goes on from.
    const float start = beat_slider_.get_value();
    const float bpm = compute_bpm();
    const std::uint32_t now = engine_time_low_bits();
    // Subtracting as unsigned keeps the difference right when the 32-bit time wraps between two
    // updates.
    const auto delta = static_cast<std::int32_t>(now - static_cast<std::uint32_t>(last_update_time_));
    last_update_time_ = static_cast<std::int32_t>(now);
    // Beats per second times elapsed seconds: from 0.9 at 120 bpm, 100 ms add 0.2, and 1.1 wraps
    // to 0.1. Subtracting the floor instead of 1 also covers a slow frame that spans several
    // beats.
    double phase = static_cast<double>(start) + static_cast<double>(delta) * (static_cast<double>(bpm) / 60.0) * 0.001;
    phase -= std::floor(phase);
    const auto stepped = static_cast<float>(phase);
    if (beat_slider_.get_value() != stepped) {
        beat_slider_.setValue(stepped);
        beat_circle_.setValue(beat_slider_.get_value());
    }
    apply_levels();
    kvn_widget::update();
}

bool kvn_audioanalyzer::shows_beat_column() const { return config_.get(s::generators_showtimeloop); }

// ---- sliders of routes --------------------------------------------------

void kvn_audioanalyzer::add_channel_slider(int channel, float position, float width, float sensitivity) {
    get_or_create_slider(channel, position, width, sensitivity);
}

// ---- file ---------------------------------------------------------------

void kvn_audioanalyzer::store_xml(TiXmlNode* parent) {
    auto element = std::make_unique<TiXmlElement>(container_name);
    TiXmlElement* written = element.get();
    const int device = device_selector_.load();
    const int channel = channel_index_.load();
    const float dimmer_value = dimmer_.load();
    const float softness_value = softness_.load();
    // Each helper hands back the element, so the innermost call runs first and the attributes are
    // written as device, channel, dimmer, softness.
    xml_put_float(
        xml_put_float(xml_put_int(xml_put_int(written, {"AnalyzerDevice", &device}), {"AnalyzerChannel", &channel}),
                      {"AnalyzerDimmer", &dimmer_value}),
        {"AnalyzerSoftness", &softness_value});
    store_sliders(written);
    // LinkEndChild takes ownership of the element; until then the unique_ptr frees it if a step
    // above throws.
    parent->LinkEndChild(element.release());
}

void kvn_audioanalyzer::load_xml(const TiXmlElement* element, std::int32_t) {
    // All ids are parsed before the first store, as a failure halfway would leave a mix of old and
    // new state.
    const std::optional<std::vector<std::int32_t>> ids = listed_local_ids(*element);
    if (!ids) {
        KVN_ERROR(load_error);
        return;
    }
    int device = device_selector_.load();
    int channel = channel_index_.load();
    float dimmer_value = dimmer_.load();
    float softness_value = softness_.load();
    auto* read = const_cast<TiXmlElement*>(element);
    xml_get_float(
        xml_get_float(xml_get_int(xml_get_int(read, {"AnalyzerDevice", &device}), {"AnalyzerChannel", &channel}),
                      {"AnalyzerDimmer", &dimmer_value}),
        {"AnalyzerSoftness", &softness_value});
    device_selector_.store(device);
    channel_index_.store(channel);
    dimmer_.store(dimmer_value);
    softness_.store(softness_value);
    std::size_t at = 0;
    for (const TiXmlElement* child = element->FirstChildElement(kvn_analyzer_slider::element_name); child;
         child = child->NextSiblingElement(kvn_analyzer_slider::element_name), ++at) {
        // The position, width and sensitivity given here are only starting values; load_xml on the
        // slider then reads the child element. The index at is in range because listed_local_ids
        // walked the same elements.
        const std::int32_t index =
            get_or_create_slider((*ids)[at], 0.0f, new_slider_width, kvn_analyzer_slider::default_sensitivity);
        if (kvn_analyzer_slider* slider = slider_at(static_cast<std::size_t>(index))) slider->load_xml(child, 0);
    }
    // Removing comes after the loop, so existing sliders that the element names can be reused with
    // their ids.
    keep_only(*ids);
    // New sliders get ids above all loaded ones: ids 3, 7, 5 give 8 as the next id, and an empty
    // container gives 1.
    const std::int32_t largest = ids->empty() ? 0 : std::max(0, *std::max_element(ids->begin(), ids->end()));
    set_next_local_id(largest + 1);
}

bool kvn_audioanalyzer::save_file(wxFileName file) {
    try {
        TiXmlDocument document;
        auto root = std::make_unique<TiXmlElement>(root_name);
        root->SetAttribute("Version", file_version);
        store_xml(root.get());
        document.LinkEndChild(root.release());
        if (document.SaveFile(file.GetFullPath().utf8_string().c_str())) return true;
        KVN_ERROR("Could not save audioanalyzer");
        return false;
    } catch (const std::exception& e) {
        KVN_ERROR(std::string("Could not save audioanalyzer: ") + e.what());
        return false;
    }
}

bool kvn_audioanalyzer::load_file(wxFileName file) {
    try {
        TiXmlDocument document;
        const TiXmlElement* root = nullptr;
        // root stays null both when the file cannot be read and when its root element has another
        // name, so one check covers both.
        if (document.LoadFile(file.GetFullPath().utf8_string().c_str())) root = document.FirstChildElement(root_name);
        if (!root) {
            KVN_ERROR(load_error);
            return false;
        }
        if (const char* version = root->Attribute("Version")) {
            const std::optional<int> number = kvn_number_text::scan_int(version);
            // A higher version only warns and loading goes on; a missing or non-numeric version
            // passes silently.
            if (number && kvn_number_text::is_signed_digits(version) && *number > file_version)
                KVN_ERROR(wxString("M014: Warning: audioanalyzer file was stored with a higher software version: ") +
                          wxString::FromUTF8(version));
        }
        const TiXmlElement* container = root->FirstChildElement(container_name);
        // A file without the container counts as loaded and leaves the analyzer as it was.
        if (!container) return true;
        // load_xml makes the same check but returns nothing, so the check is repeated here to be
        // able to return false.
        if (!listed_local_ids(*container)) {
            KVN_ERROR(load_error);
            return false;
        }
        load_xml(container, static_cast<std::int32_t>(kvn_shell::engine_time_ms()));
        return true;
    } catch (const std::exception& e) {
        KVN_ERROR(std::string(load_error) + " " + e.what());
        return false;
    }
}
