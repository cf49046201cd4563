/*
 * Runs one command line and turns its outcome into an exit code. For a stream it opens the writer,
 * creates the filter through the factory table, connects the camera's pin to a camfeed_frame_sink
 * and runs the camera. The pin's thread then pushes frames through the sink to the writer while
 * the main thread waits for the end or a stop request.
 */
#include "camfeed_program.h"

#include <cstdio>
#include <memory>
#include <string>

#include "camfeed_entry_points.h"
#include "camfeed_factory_table.h"
#include "camfeed_frame_sink.h"
#include "camfeed_raw_writer.h"
#include "camfeed_v4l2_writer.h"
#include "ckvn_stream.h"
#include "ckvn_vidcamfeed.h"

namespace {

void program_say(const std::string& text) { std::fprintf(stderr, "camfeed: %s\n", text.c_str()); }

// The buffer holds "0x", eight digits and the terminator, 11 characters in all;
// CLASS_E_CLASSNOTAVAILABLE reads "0x80040111".
std::string program_hex(HRESULT code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

// Lets unique_ptr give back the reference DllGetClassObject took, on every way out of stream; a
// plain delete would bypass the reference count.
struct program_filter_release {
    void operator()(CUnknown* filter) const { filter->Release(); }
};

}  // namespace

int camfeed_program::run(const camfeed_options& options) {
    if (!options.problem.empty()) {
        program_say(options.problem);
        std::fputs(camfeed_options::usage(), stderr);
        return 2;
    }
    switch (options.what) {
        case camfeed_options::action::stream: return stream(options);
        case camfeed_options::action::install:
        case camfeed_options::action::uninstall: return install(options);
        case camfeed_options::action::help: break;
    }
    std::fputs(camfeed_options::usage(), stdout);
    return 0;
}

int camfeed_program::install(const camfeed_options& options) {
    // Widens character by character, which is enough for the ASCII word "user" that DllInstall
    // looks for.
    const std::wstring argument(options.install_argument.begin(), options.install_argument.end());
    const HRESULT result = DllInstall(options.what == camfeed_options::action::install,
                                      options.has_install_argument ? argument.c_str() : nullptr);
    if (result == S_OK) return 0;
    program_say((options.what == camfeed_options::action::install ? "install failed: " : "uninstall failed: ") +
                program_hex(result));
    return 1;
}

int camfeed_program::stream(const camfeed_options& options) {
    std::unique_ptr<camfeed_frame_writer> writer;
    // The output is opened before the camera is created, so a bad target fails without touching
    // the camera.
    if (!options.device.empty()) {
        auto device = std::make_unique<camfeed_v4l2_writer>(options.device);
        if (!device->is_open()) {
            program_say(device->problem());
            return 1;
        }
        writer = std::move(device);
    } else {
        auto raw = std::make_unique<camfeed_raw_writer>(options.out);
        if (!raw->is_open()) {
            program_say(raw->problem());
            return 1;
        }
        writer = std::move(raw);
    }
    CUnknown* made = nullptr;
    if (const HRESULT created = DllGetClassObject(CLSID_Camfeed, &made); created != S_OK) {
        program_say("cannot create the camera filter: " + program_hex(created));
        return 1;
    }
    const std::unique_ptr<CUnknown, program_filter_release> filter(made);
    // Relies on the factory table creating a Ckvn_VidCamfeed for CLSID_Camfeed; the cast itself
    // checks nothing.
    auto* camera = static_cast<Ckvn_VidCamfeed*>(made);
    camfeed_frame_sink sink(*writer, options.frames);
    if (const HRESULT connected = camera->Stream()->Connect(&sink); connected != S_OK) {
        program_say("cannot open the frame block of KVN's virtual camera: " + program_hex(connected));
        return 1;
    }
    if (const HRESULT ran = camera->Run(); ran != S_OK) {
        program_say("cannot start the camera: " + program_hex(ran));
        return 1;
    }
    // The stop flag is a bare atomic that wakes nobody, so it is polled: a stop request is noticed
    // after at most about 20 ms, while a finished sink ends the wait at once.
    while (!sink.wait_finished(std::chrono::milliseconds(20)) && !stop_requested_) {
    }
    // Before Stop, since the streaming thread may be waiting in Receive for a sample's time; this
    // wakes it and makes it return S_FALSE.
    sink.request_stop();
    camera->Stop();
    if (sink.writer_failed()) {
        program_say("the stream ended: " + writer->problem());
        return 1;
    }
    if (sink.stream_ended()) {
        // The camera's last event supplies the code for the message, with E_FAIL standing in when
        // there is none.
        const auto event = camera->LastEvent();
        program_say("the stream ended: no frame from KVN's virtual camera within " +
                    std::to_string(Ckvn_Stream::frame_timeout_ms) + " ms (" +
                    program_hex(event ? event->second : E_FAIL) + ")");
        return 1;
    }
    return 0;
}
