// kvn_syncmaster: what a movie's decoder thread asks of the clip that plays
// it: how loud the clip is, for every block of sound, and where it is, for
// every decoded frame. The media finds it by a run-time cast from the clip.
//
// Threads: the media's decoder thread.
#pragma once

class kvn_syncmaster {
public:
    virtual ~kvn_syncmaster() = default;
    // The gain for the clip's sound.
    virtual double update_audio_level() = 0;
    // time_ms: where the clip plays; jump_ms: where the decoder must seek
    // first (after a loop wrap), else -1; frame: the frame position.
    virtual void get_sync_position(double& time_ms, double& jump_ms, double& frame) = 0;
};
