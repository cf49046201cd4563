// kvn_analyzer_slider: a band slider of the audio analyzer. It picks a
// window of the analyzer's 128 display levels (a triangle of half-width
// `width` around `position`, band b sitting at b / 128) and shows their sum,
// times its sensitivity and divided by the analyzer's dimmer, as its value
// (0..1). It is an ordinary slider with the address "/kvn/audiochannel"
// followed by its local id, so routes, the IO map and OSC take its value on.
//
// Stored as an "Audioslider" element with AnalyzerSliderWidth,
// AnalyzerSliderPosition, AnalyzerSliderSensitivity and LocalID.
//
// Threads: the analysis on the audio callback reads position, width and
// sensitivity and writes the measured level (atomics); everything else,
// setValue included (apply_level), runs on the GUI thread.
#pragma once
#include <atomic>
#include <cstdint>

#include "widgetkinds/sliders/kvn_slider.h"

class kvn_analyzer_sliders_container;

class kvn_analyzer_slider : public kvn_slider {
public:
    static constexpr const char* element_name = "Audioslider";
    static constexpr float default_sensitivity = 0.5f;

    // Names the slider and registers its address.
    kvn_analyzer_slider(std::int32_t local_id, kvn_analyzer_sliders_container& container);
    ~kvn_analyzer_slider() override;

    void store_xml(TiXmlNode* parent) override;
    // Width, position and sensitivity, each only when present (the local id
    // is the analyzer's to read).
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;

    // The slider over the analyzer's graph, inside its sliders canvas.
    void draw_in_canvas(float handle_width);

    std::int32_t local_id() const { return local_id_; }
    float position() const { return position_.load(std::memory_order_relaxed); }
    float width() const { return width_.load(std::memory_order_relaxed); }
    float sensitivity() const { return sensitivity_.load(std::memory_order_relaxed); }
    void set_position(float value) { position_.store(value, std::memory_order_relaxed); }
    void set_width(float value) { width_.store(value, std::memory_order_relaxed); }
    void set_sensitivity(float value) { sensitivity_.store(value, std::memory_order_relaxed); }

    // Audio thread: the level measured for the latest block.
    void set_measured_level(float level) { measured_.store(level, std::memory_order_relaxed); }
    float measured_level() const { return measured_.load(std::memory_order_relaxed); }
    // GUI thread: the measured level becomes the slider's value (and goes on
    // to its target and routes) when it differs from it.
    void apply_level();

private:
    void draw_window_shape(float sx, float sy, float handle_width, float travel, float height) const;
    void follow_horizontal_drag(float travel);

    const std::int32_t local_id_;
    kvn_analyzer_sliders_container& container_;
    std::atomic<float> position_{0.0f};
    std::atomic<float> width_{0.0f};
    std::atomic<float> sensitivity_{default_sensitivity};
    std::atomic<float> measured_{0.0f};
};
