// kvn_layerpreviewbutton: one layer slot's button in the Layers panel
// (widget kind 17); its target is the layer manager with the slot as target
// index.
#pragma once
#include "clips/kvn_texturedbutton.h"
#include "widgets/kvn_widget_kind.h"

class kvn_layerpreviewbutton : public kvn_texturedbutton {
public:
    static constexpr int kind = kvn_widget_kind::layer_preview_button;
    kvn_layerpreviewbutton() = default;
    ~kvn_layerpreviewbutton() override = default;
    int get_type_id() const override { return kind; }
    void draw() override {}
};
