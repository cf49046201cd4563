/*
 * Hands what the MIDI receiver delivers to whichever target is attached. Time code text and clock
 * ticks are dropped when their target is missing, while the engine-time calls return false so that
 * the caller learns that no canvas took the time.
 */
#include "app/composition/kvn_app_midi_targets.h"

#include "app/kvnGLCanvas.h"
#include "audio/kvn_audioanalyzer.h"
#include "playlist/kvn_playlist.h"

void kvn_app_midi_targets::attach_playlist(kvn_playlist* playlist) {
    const std::lock_guard<std::mutex> hold(playlist_lock);
    playlist_ = playlist;
}

void kvn_app_midi_targets::set_incoming_timecode(const std::string& text) {
    const std::lock_guard<std::mutex> hold(playlist_lock);
    if (playlist_) playlist_->set_incoming_timecode(text);
}

void kvn_app_midi_targets::reset_timecode(const std::string& text) {
    const std::lock_guard<std::mutex> hold(playlist_lock);
    if (playlist_) playlist_->reset_timecode(text);
}

bool kvn_app_midi_targets::set_engine_time(int ms) {
    // Loaded once, so the null test and the call use the same pointer even if attach_canvas stores
    // another in between.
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

void kvn_app_midi_targets::attach_analyzer(kvn_audioanalyzer* analyzer) {
    const std::lock_guard<std::mutex> hold(analyzer_lock);
    analyzer_ = analyzer;
}

void kvn_app_midi_targets::on_midi_clock(std::int32_t timestamp_ms) {
    const std::lock_guard<std::mutex> hold(analyzer_lock);
    // A negative timestamp wraps modulo 2^32, so -1 becomes 4294967295; unsigned differences
    // between ticks stay right across the wrap.
    if (analyzer_) analyzer_->on_midi_clock(static_cast<std::uint32_t>(timestamp_ms));
}
