// kvn_slider_ui_zoom: the "User Interface Zoom Slider", a horizontal
// slider with a reset button (a skinned button its owner places and
// draws). Its default is 0.5; the reset button's release and a double
// click both return it there. GUI thread only.
#pragma once
#include <memory>

#include "widgetkinds/buttons/kvn_skinnedbutton.h"
#include "widgetkinds/sliders/kvn_slider.h"

class kvn_slider_ui_zoom : public kvn_slider {
public:
    // Needs a widget registry (the reset button refers to the slider).
    kvn_slider_ui_zoom();
    ~kvn_slider_ui_zoom() override;

    // The slider plus a square of its own pixel height and 2 pixels for
    // the reset button; the bounding-box width before the first draw.
    float get_width() const override;
    void draw() override;
    // The reset button's release resets the value.
    void receive_notification(const t_widget_notification& notification) override;

    kvn_skinnedbutton& get_reset_button() { return *reset_button; }

private:
    std::unique_ptr<kvn_skinnedbutton> reset_button;
};
