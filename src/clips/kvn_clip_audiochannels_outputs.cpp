/*
 * Keeps one process-wide pointer to the audio output manager and answers its channel count,
 * falling back to stand_in_output_count while the pointer is null.
 */
#include "clips/kvn_clip_audiochannels_outputs.h"

#include <algorithm>
#include <mutex>

namespace {

// Two output channels until the audio output lands.
constexpr int stand_in_output_count = 2;

std::mutex& audio_output_devices_lock() {
    static std::mutex lock;
    return lock;
}

const kvn_audio_output_devices*& installed_audio_output_devices() {
    static const kvn_audio_output_devices* devices = nullptr;
    return devices;
}

}  // namespace

void install_audio_output_devices(const kvn_audio_output_devices* devices) {
    const std::lock_guard<std::mutex> hold(audio_output_devices_lock());
    installed_audio_output_devices() = devices;
}

int audio_output_device_count() {
    // The lock stays held through device_count, so an install on another thread waits until the
    // old manager is no longer in use here.
    const std::lock_guard<std::mutex> hold(audio_output_devices_lock());
    const kvn_audio_output_devices* devices = installed_audio_output_devices();
    return devices ? std::max(devices->device_count(), 0) : stand_in_output_count;
}
