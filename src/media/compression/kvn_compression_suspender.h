// kvn_compression_suspender: where the compression progress rows send a
// click on a media's button: the media's compression is suspended or runs
// again. The editor implements it (it reaches the compression thread
// through the program around it).
//
// GUI thread only.
#pragma once

class kvn_cached_media;

class kvn_compression_suspender {
public:
    virtual ~kvn_compression_suspender() = default;

    // Flips the media's suspended flag in the compression thread's work.
    virtual void toggle_compression_suspended(kvn_cached_media& media) = 0;
};
