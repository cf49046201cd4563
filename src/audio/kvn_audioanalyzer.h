// kvn_audioanalyzer: the audio analyzer. It listens to one channel of the
// audio stream (the input side or the mixed output), splits every block of
// 1024 samples into 128 frequency bands, smooths them for display and lets
// its band sliders (kvn_analyzer_slider) turn windows of the bands into
// control values. Beside the bands it keeps a tempo (kvn_audio_tempo: beat
// detection, taps or MIDI clock) and turns it into a beat phase that rises
// from 0 to 1 once per beat on the beat slider ("/kvn/beatslider") and the
// beat circle ("/kvn/beatcircle"); the tap button is "/kvn/beatbutton".
//
// Its file ("*.audioanalyzer", root "kovanta_audioanalyzer_file") holds the
// side, channel, dimmer, softness and the band sliders; it travels in the
// show. Presets keep named set-ups in "/analyzer/". The panel draws the
// spectrum, the sliders and the beat column.
//
// Settings (/generators/): beatdetectiontype (read whenever the tempo is
// computed), showtimeloop (the beat column), analyzersoftness and
// analyzerdimmer (read at construction, written at destruction).
//
// Threads: feed / analyze_block on the audio callback: it writes the display
// levels and the sliders' measured levels (atomics) and feeds the tempo
// detector; the per-frame update hands the levels to the sliders with
// setValue on the GUI thread. on_midi_clock on the MIDI receive thread.
// Everything else on the GUI thread. Construction publishes the analyzer to
// the mixer it is given; destruction takes it back first, waiting for a
// block in progress.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/kvn_analyzer_sliders_container.h"
#include "audio/kvn_audio_analyzer_feed.h"
#include "audio/kvn_audio_band_analysis.h"
#include "audio/kvn_audio_beat_detector.h"
#include "audio/kvn_audio_tempo.h"
#include "foundation/files/kvn_filesaveable.h"
#include "imgui/docking/t_kvn_imgui_sizer_member_base.h"
#include "widgetkinds/animation/kvn_beatcircle.h"
#include "widgetkinds/sliders/kvn_slider.h"
#include "widgets/kvn_audioanalyzer_channels.h"
#include "widgets/kvn_textbutton.h"
#include "widgets/kvn_widget.h"

class kvn_audiomixer;
class kvn_audioanalyzer_stream;
class kvn_config;
class kvn_modal_dialogs;

class kvn_audioanalyzer : public kvn_widget,
                          public kvn_filesaveable,
                          public t_kvn_imgui_sizer_member_base,
                          public kvn_analyzer_sliders_container,
                          public kvn_audio_analyzer_feed,
                          public kvn_audioanalyzer_channels {
public:
    static constexpr int kind = 4;
    static constexpr int file_version = 5014;
    static constexpr int band_count = kvn_audio_band_analysis::band_count;
    static constexpr const char* root_name = "kovanta_audioanalyzer_file";
    static constexpr const char* container_name = "AudioSliderContainer";
    static constexpr const char* load_error = "LS002: Cannot load audioanalyzer file. Possibly corrupted file.";
    // A dimmer of 0 or below gives slider values 0 and this graph scale.
    static constexpr float least_graph_scale = 20.0f;
    static constexpr float new_slider_width = 0.05f;

    // config, dialogs and stream outlive the analyzer; mixer (may be null)
    // feeds it from construction to destruction.
    kvn_audioanalyzer(kvn_config& config, kvn_modal_dialogs& dialogs, const kvn_audioanalyzer_stream& stream,
                      kvn_audiomixer* mixer);
    ~kvn_audioanalyzer() override;

    int get_type_id() const override { return kind; }
    // The beat phase step, the sliders' levels, then the base update.
    void update() override;
    void store_xml(TiXmlNode* parent) override;
    // The "AudioSliderContainer" element; one with a bad LocalID changes
    // nothing (LS002).
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;

    // The audio callback's feed.
    int source_side() const override { return device_selector_.load(); }
    int channel_index() const override { return channel_index_.load(); }
    void feed(const std::int16_t* block) override { analyze_block(block); }
    void analyze_block(const std::int16_t* block);

    void on_midi_clock(std::uint32_t timestamp_ms) { tempo_.on_midi_clock(timestamp_ms); }
    float compute_bpm();
    // A tap of the tap button at the current engine time.
    void tap();

    // The slider of a channel that a saved route comes from.
    void add_channel_slider(int channel, float position, float width, float sensitivity) override;

    void apply_preset(const std::string& text);
    void save_preset(const std::string& name);
    void delete_user_preset(std::size_t index);
    void reload_user_presets();
    static const std::vector<std::string>& builtin_presets();
    const std::vector<std::string>& user_presets() const { return user_presets_; }

    // The panel in the editor's layout: its window and draw_contents.
    void draw_panel();
    // The panel's contents inside the current ImGui window.
    void draw_contents();
    // A frequency marker's label: "22Hz", from 1000 Hz on "1kHz", "3kHz".
    static std::string frequency_label(float frequency);

    bool save_file(wxFileName file) override;
    bool load_file(wxFileName file) override;

    float dimmer() const { return dimmer_.load(); }
    float softness() const { return softness_.load(); }
    void set_dimmer(float value) { dimmer_.store(value); }
    void set_softness(float value) { softness_.store(value); }
    void set_device_selector(int value) { device_selector_.store(value); }
    void set_channel_index(int value) { channel_index_.store(value); }
    float display_level(int band) const { return display_[static_cast<std::size_t>(band)].load(); }
    // The graph's top: the dimmer, or least_graph_scale for a dimmer of 0 or below.
    float graph_scale() const;

    kvn_slider& beat_slider() { return beat_slider_; }
    kvn_textbutton& tap_button() { return tap_button_; }
    kvn_beatcircle& beat_circle() { return beat_circle_; }
    kvn_audio_tempo& tempo() { return tempo_; }
    kvn_audio_beat_detector& beat_detector() { return beat_detector_; }
    bool shows_beat_column() const;

private:
    void measure_sliders(const std::array<float, band_count>& levels);
    void store_user_presets(const std::vector<std::string>& presets);
    void draw_source_row(std::size_t channels);
    void draw_presets_menu();
    void draw_name_dialog();
    void draw_graph_frame();
    void draw_frequency_markers(float gx, float gy, float gw, float gh, float scale);
    void draw_sliders_canvas(float gw, float gh, float mx, float my);
    void draw_beat_column(float beat_height);

    kvn_config& config_;
    const kvn_audioanalyzer_stream& stream_;
    kvn_audiomixer* mixer_;
    std::vector<std::string> user_presets_;
    std::atomic<int> device_selector_{0};
    std::atomic<int> channel_index_{0};
    std::atomic<float> dimmer_{600.0f};
    std::atomic<float> softness_{1.0f};
    std::int32_t last_update_time_ = 0;
    kvn_slider beat_slider_;
    kvn_textbutton tap_button_;
    kvn_beatcircle beat_circle_;
    kvn_audio_tempo tempo_;
    kvn_audio_beat_detector beat_detector_;
    kvn_audio_band_analysis analysis_;
    // Audio thread only.
    std::array<float, band_count> bands_{};
    std::array<float, band_count> levels_{};
    std::array<std::atomic<float>, band_count> display_{};

    // The panel's state across frames.
    std::vector<std::string> channel_names_;
    std::string pending_preset_name_;
    bool name_empty_ = true;
    bool open_name_dialog_ = false;
};
