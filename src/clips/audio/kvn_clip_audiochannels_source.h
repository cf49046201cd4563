// kvn_clip_audio_source: what a clip's audio routing asks of the clip that
// owns it: how many audio channels the clip's media plays. The clip
// implements it; the routing finds it by a run-time cast of its parent.
//
// Threads: GUI thread.
#pragma once

class kvn_clip_audio_source {
public:
    virtual ~kvn_clip_audio_source() = default;
    // The media's number of audio channels when a media is loaded and
    // reports audio; 0 otherwise.
    virtual int get_audio_source_channel_count() const = 0;
};
