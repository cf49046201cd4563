// kvn_audioanalyzer_channels: what the widget XML loader needs of the audio
// analyzer: creating the analyzer slider of a channel that a saved route
// comes from. The audio analyzer puts itself into the application context's slot when it is created and
// removes itself when it goes; while none is installed, routes from audio
// channels that do not exist are skipped.
//
// Threads: GUI thread only.
#pragma once

class kvn_audioanalyzer_channels {
public:
    // The address under which the slider of channel n registers itself:
    // this prefix followed by n ("/kvn/audiochannel3").
    static constexpr const char* address_prefix = "/kvn/audiochannel";

    virtual ~kvn_audioanalyzer_channels() = default;

    // Creates the analyzer slider of channel n with the given slider
    // parameters (the loader passes 0, 0.05 and 0.5); the slider registers
    // itself under address_prefix followed by n.
    virtual void add_channel_slider(int channel, float first, float second, float third) = 0;
};
