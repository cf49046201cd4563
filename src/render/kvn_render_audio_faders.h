// kvn_render_audio_faders: the master output's audio faders, one per
// output channel of the audio output (at most /audiomanager/out/
// visible_audio_channel_count of them; a negative count is taken as 0).
// Every frame (sync) each shown fader takes its channel's measured level
// as its meter and sets its value as the channel's level factor; channels
// from the shown count on are neither shown nor set and keep the factor
// last set. A fader's value lives in /render/audiocontrol_<i> Volume: it is
// stored before every rebuild and loaded after it, so it survives changes
// of the channel count and restarts.
//
// GUI thread only (draw inside an ImGui frame and window).
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "widgetkinds/sliders/kvn_audioslider.h"

class kvn_audio_output_devices;
class kvn_config;

class kvn_render_audio_faders {
public:
    // The store keeps the faders' volumes; it outlives the faders.
    explicit kvn_render_audio_faders(kvn_config& config) : config_(config) {}
    // Stores the values (set_count(0)).
    ~kvn_render_audio_faders();
    kvn_render_audio_faders(const kvn_render_audio_faders&) = delete;
    kvn_render_audio_faders& operator=(const kvn_render_audio_faders&) = delete;

    // Per frame: rebuilds for the output's channel count (none without an
    // output), then meters and levels of the shown channels.
    void sync(kvn_audio_output_devices* devices);
    // Rebuilds n faders "Audio Channel 1" ... (nothing when n is the count).
    void set_count(std::size_t n);
    // false: stores every fader's value; true: sets every fader from the
    // stored values (1 where none is stored).
    void transfer_volumes(bool load);
    // The shown faders in a row, at most channel_count of them.
    void draw(std::size_t channel_count, float dpi_scale);
    // How many faders the last draw showed.
    std::size_t drawn_count() const { return drawn; }

    std::size_t count() const { return faders.size(); }
    kvn_audioslider& fader(std::size_t index) { return *faders.at(index); }
    // The "Audio channels" slider's value: how many faders show (default 2).
    int channels_shown = 2;

private:
    kvn_config& config_;
    std::vector<std::unique_ptr<kvn_audioslider>> faders;
    std::size_t drawn = 0;
};
