// kvn_trigger_preload_services: what the Clip Trigger cell's texts and its
// settings panel look up in the current preload bank and the preload
// canvas. Places are 0-based; every look-up only looks and never grows the
// bank: a place past the bank's places is an empty place.
//
// Threads: every call comes from the GUI thread, while the grid or the
// settings panel is drawn.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"

class kvn_layer;

class kvn_trigger_preload_services {
public:
    virtual ~kvn_trigger_preload_services() = default;

    // One label per place of the current bank (the preload's title, else
    // its media's name, else its number); empty without a bank.
    virtual std::vector<wxString> preload_names() = 0;
    // The places of the current bank; 0 without a bank.
    virtual std::int32_t preload_place_count() = 0;
    // The preload's label: its title, else its media's name; empty when
    // there is no preload or it has neither.
    virtual wxString preload_display_name(std::int32_t place) = 0;
    // The layer whose values describe the preload: the layer that last
    // received it, else its own layer settings; empty without a preload.
    virtual kvn_wptr<kvn_layer> preload_layer(std::int32_t place) = 0;

    // The preload's track and layer placement choices (0 "Active Track" /
    // "First Free", n the n-th); empty without a preload.
    virtual std::optional<std::int32_t> preload_track_placement(std::int32_t place) = 0;
    virtual std::optional<std::int32_t> preload_layer_placement(std::int32_t place) = 0;
    // Chooses the preload's track placement; false without a preload.
    virtual bool set_preload_track_placement(std::int32_t place, std::int32_t choice) = 0;

    // The place open for editing in the preload canvas; -33 when none.
    virtual std::int32_t edited_preload_place() = 0;
    // Opens the place for editing (-33: closes the one that is open).
    virtual void edit_preload_place(std::int32_t place) = 0;
    // Draws the open place's own editor panel into the current ImGui window.
    virtual void draw_edited_preload() = 0;
    // Whether the open place's view shows its preview layer; empty when the
    // canvas has no view.
    virtual std::optional<bool> preload_preview_layer() = 0;
    virtual void set_preload_preview_layer(bool on) = 0;

    // The main canvas's width in pixels (client width times the display's
    // content scale).
    virtual int main_canvas_width() = 0;
};
