// kvn_audioslider: a vertical volume fader with a three-colour level meter
// behind it, one per audio output channel of the master output, which
// writes level every frame before it reads the value as the volume.
// Linked moves start from the value the fader really took. Horizontal, it
// draws as a plain slider. GUI thread only.
#pragma once
#include <utility>

#include "widgetkinds/sliders/kvn_slider.h"

class kvn_audioslider : public kvn_slider {
public:
    kvn_audioslider();

    // The dim meter over the whole height, the bright meter up to level,
    // then a light bar for the value over the left half.
    void draw() override;
    using kvn_slider::draw_imgui;
    // The ImGui fader with the meter; a double click on the active item
    // resets.
    bool draw_imgui_slider(const wxString& label, std::pair<double, double> size, bool bar_style) override;

    // The audio output channel the fader sets (-1: none).
    void set_channel(int index) { channel = index; }
    int get_channel() const { return channel; }

    double level = 0.0;  // 0..1
    float peak = 0.0f;   // the ImGui fader's hold value

private:
    int channel = -1;
};
