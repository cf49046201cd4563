// timeline_receiver: one widget a Timeline cell animates, by its
// remote-control address, with the curve that maps the timeline's progress
// 0..1 to the widget's normalised value 0..1.
//
// A copy refers to the same curve: the curve lives while any record (the
// cell's list, its undo states, other cells that were given the list)
// refers to it. Only the address and the curve are saved; the rest is run
// state.
//
// GUI thread only.
#pragma once
#include <memory>

#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"
#include "widgetkinds/animation/kvn_splinecontrol.h"
#include "widgets/kvn_widget.h"

struct timeline_receiver {
    std::shared_ptr<kvn_splinecontrol> curve;
    // The widget the address resolved to; empty until first resolved and
    // again after every cue exit and reset.
    kvn_wptr<kvn_widget> target;
    wxString address;
    // A value set by someone else while the timeline runs becomes a pivot.
    bool auto_keyframe = false;
    // The next run frame inserts a pivot with the widget's value.
    bool keyframe_requested = false;
    // The widget's value was changed by someone else and no keyframe
    // decision was taken yet.
    bool external_change = false;
    float last_x = 0.0f;
    float last_y = 0.0f;
    float last_seen_value = 0.0f;
};
