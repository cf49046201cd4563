// The master output's recording: the capture commands and the hand-over of
// the virtual camera's frames to the AVI recorder.
#include <exception>

#include <wx/string.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_report.h"
#include "render/kvn_recording_prompts.h"
#include "render/kvn_render.h"
#include "render/kvn_render_avirecorder.h"
#include "render/kvn_render_services.h"
#include "render/kvn_virtual_camera_size.h"

// A cancelled file prompt, a recording already running or the pure internal setting each end the
// call before the recorder and the menu are touched.
void kvn_render::start_recording(kvn_recording_prompts& prompts) {
    if (services.config().get(kvn_settings::media_virtual_pure_internal)) {
        prompts.show_message(
            "To record, please turn on\n\"Windows Kovanta_01 camera device\"\nin "
            "Settings->Media->Streaming");
        return;
    }
    if (recording) return;
    // The number is padded to at least two digits: proposal 7 gives capturesession_07.avi, 123
    // gives capturesession_123.avi.
    const std::string proposed = wxString::Format("capturesession_%.2i.avi", recorder->next_proposal()).ToStdString();
    const std::optional<std::string> path = prompts.ask_file(proposed);
    if (!path) return;
    try {
        const auto [width, height] = kvn_read_virtual_camera_size();
        const int rate = services.config().get(kvn_settings::performance_framerate);
        // The recorder reports success as 0, so any other result leaves recording false, and the
        // menu call below then offers a new start.
        recording = recorder->start(*path, width, height, rate, prompts) == 0;
    } catch (const std::exception& error) {
        KVN_ERROR(wxString("Capture AVI FAILED: ") + wxString::FromUTF8(error.what()));
        recording = false;
    }
    services.set_capture_menu_state(recording);
}

void kvn_render::stop_recording() {
    if (!recording) return;
    // The flag falls before the recorder stops, so a frame arriving through feed_recorder
    // meanwhile is not fed.
    recording = false;
    recorder->stop();
    services.set_capture_menu_state(false);
}

void kvn_render::feed_recorder(const std::uint8_t* pixels, std::size_t bytes, int width, int height) {
    // A failed write is noticed on the next frame, which ends the recording before its pixels are
    // handed over.
    if (recording && recorder->write_failed()) stop_recording();
    services.set_capture_menu_state(recording);
    if (!recording) return;
    // The last argument is inverted: with fixed frame times checked the clock is not realtime and
    // true is passed.
    recorder->feed(pixels, bytes, width, height, !services.is_realtime_clock());
}
