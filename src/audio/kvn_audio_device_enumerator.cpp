/*
 * Copies PortAudio's device records into a list, leaving indexed_name and both positions at their
 * defaults.
 */
#include "audio/kvn_audio_device_enumerator.h"

std::vector<t_audio_device> kvn_portaudio_device_enumerator::devices() {
    std::vector<t_audio_device> list;
    // PortAudio reports failure as a negative count, which skips the loop and yields an empty
    // list.
    const int count = Pa_GetDeviceCount();
    for (int number = 0; number < count; ++number) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(number);
        if (!info) continue;
        t_audio_device device;
        device.info = *info;
        // Kept separately because skipped null records make list positions differ from device
        // numbers.
        device.device_number = number;
        device.name = info->name ? info->name : "";
        const PaHostApiInfo* host = Pa_GetHostApiInfo(info->hostApi);
        device.host_api_name = host && host->name ? host->name : "";
        list.push_back(std::move(device));
    }
    return list;
}
