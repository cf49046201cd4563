// kvn_trigger_services: what a Clip Trigger cell needs of the program
// around it to put a clip on a layer: the preloads of the current preload
// bank (looked up by their 0-based place, never growing the bank), the
// shared subtitle text media and the track manager. The composition
// implements it as part of the playlist's services.
//
// Threads: every call comes from the GUI thread, from a cue's enter or
// exit action, a per-frame condition, the cell's selection or its drawing.
#pragma once
#include <cstdint>

#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"
#include "playlist/trigger/kvn_trigger_preload_services.h"

class kvn_clip;
class kvn_layer;

class kvn_trigger_services : public kvn_trigger_preload_services {
public:
    ~kvn_trigger_services() override = default;

    // The preload clip at the place; empty without a bank, below 0 or past
    // the bank's places. Only looks: never enlarges the bank.
    virtual kvn_wptr<kvn_clip> find_preload_clip(std::int32_t place) = 0;
    // Plays the preload at the place on its own track and layer placement;
    // the layer that received the clip, empty when no layer could be had
    // (or there is no preload there).
    virtual kvn_wptr<kvn_layer> play_preload(std::int32_t place) = 0;
    // The opacity of the preload's own layer settings; 1 without a preload.
    virtual double preload_layer_opacity(std::int32_t place) = 0;
    // Chooses the preload's layer placement (0 "First Free", n the n-th
    // layer); false when there is no preload at the place.
    virtual bool set_preload_layer_placement(std::int32_t place, std::int32_t choice) = 0;
    // No preload place stays selected.
    virtual void deselect_preloads() = 0;

    // A new live clip showing the one text media that all subtitle cells
    // share, its text set to text (";" separates lines); empty when the
    // media cache gives no text media or the live editor no clip.
    virtual kvn_wptr<kvn_clip> open_text_clip(const wxString& text) = 0;
    // The track manager places the clip on the track at the layer index
    // (-33: the active track, the first free layer); a layer that held the
    // slot is replaced. Empty when no layer could be had.
    virtual kvn_wptr<kvn_layer> place_clip(const kvn_wptr<kvn_clip>& clip, std::int32_t track, std::int32_t layer) = 0;

    // The layers per track and the tracks the placement choices offer.
    virtual std::int32_t layer_count() const = 0;
    virtual std::int32_t track_count() const = 0;
};
