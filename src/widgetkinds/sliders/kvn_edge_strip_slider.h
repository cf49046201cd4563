// kvn_edge_strip_slider: a horizontal slider that draws the edge strip
// along its lower edge, as the sliders of panels show it.
//
// GUI thread only.
#pragma once
#include "widgetkinds/sliders/kvn_slider.h"

class kvn_edge_strip_slider : public kvn_slider {
public:
    kvn_edge_strip_slider() {
        horizontal = true;
        edge_strip_bits = 2;
    }
};
