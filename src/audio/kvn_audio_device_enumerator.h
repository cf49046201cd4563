// kvn_audio_device_enumerator: the audio devices the system offers, in the
// audio library's device order, and its default input and output device
// numbers. The manager reads PortAudio's; tests hand in lists of their own
// built on PortAudio's (renamed or added devices) to check how devices of
// equal names are told apart.
//
// GUI thread only, while PortAudio is initialised.
#pragma once
#include <string>
#include <vector>

#include <portaudio.h>

struct t_audio_device {
    // The library's record; its name pointer is not used (see name).
    PaDeviceInfo info{};
    // The library's device index.
    int device_number = -1;
    std::string name;
    std::string host_api_name;
    // name + "___KVNINDEX___" + how many earlier devices had the same name.
    std::string indexed_name;
    int input_position = 0;
    int output_position = 0;
};

class kvn_audio_device_enumerator {
public:
    virtual ~kvn_audio_device_enumerator() = default;
    // Every device, with info, device_number, name and host_api_name set.
    virtual std::vector<t_audio_device> devices() = 0;
    virtual int default_input() = 0;
    virtual int default_output() = 0;
};

// PortAudio's own devices.
class kvn_portaudio_device_enumerator final : public kvn_audio_device_enumerator {
public:
    std::vector<t_audio_device> devices() override;
    int default_input() override { return Pa_GetDefaultInputDevice(); }
    int default_output() override { return Pa_GetDefaultOutputDevice(); }
};
