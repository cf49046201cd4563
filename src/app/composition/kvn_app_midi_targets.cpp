#include "app/composition/kvn_app_midi_targets.h"

#include "app/kvnGLCanvas.h"

void kvn_app_midi_targets::set_incoming_timecode(const std::string& /*text*/) {}

void kvn_app_midi_targets::reset_timecode(const std::string& /*text*/) {}

bool kvn_app_midi_targets::set_engine_time(int ms) {
    kvnGLCanvas* canvas = canvas_.load();
    if (!canvas) return false;
    canvas->set_engine_time(ms);
    return true;
}

bool kvn_app_midi_targets::shift_engine_time(int ms) {
    kvnGLCanvas* canvas = canvas_.load();
    if (!canvas) return false;
    canvas->shift_engine_time(ms);
    return true;
}

void kvn_app_midi_targets::on_midi_clock(std::int32_t /*timestamp_ms*/) {}
