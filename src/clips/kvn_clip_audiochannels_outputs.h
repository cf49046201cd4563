// kvn_audio_output_devices: what a clip's audio routing asks of the audio
// output manager, which sits above the clips. The program installs the
// manager once it exists; until then (and whenever none is installed) the
// stand-in answers two output channels, so a show stores "0,1".
//
// Threads: any; the installed manager is taken and read under one lock.
#pragma once

class kvn_audio_output_devices {
public:
    virtual ~kvn_audio_output_devices() = default;
    // The number of output channels of the audio output.
    virtual int device_count() const = 0;
};

// Installs the manager the routing reads; null brings back the stand-in.
// The caller keeps the manager alive until it installs another or null.
void install_audio_output_devices(const kvn_audio_output_devices* devices);

// The installed manager's device_count (never below 0), or 2 without one.
int audio_output_device_count();
