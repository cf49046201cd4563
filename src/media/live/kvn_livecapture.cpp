/*
 * Runs a capture device through a sample grabber into a null renderer and lets clips draw the
 * samples from a ring of textures. Opening adds the device, asks it for the stored format,
 * connects the chain, reads back the format agreed on, then makes the ring and pauses the graph.
 * From then on the streaming thread numbers and uploads samples, while the drawing side turns the
 * same counter into the key of the texture it wants. Until the ring exists, samples are dropped
 * and run control does nothing.
 */
#include "media/live/kvn_livecapture.h"

#include <algorithm>
#include <chrono>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_translation.h"
#include "media/kvn_live_source_names.h"
#include "media/kvn_media_factory.h"
#include "media/live/kvn_live_redraw.h"
#include "media/textures/kvn_ringstreamtexture.h"
#include "media/textures/kvn_texture_pool.h"
#include "platform/capture/kvn_dshow_capture_graph_builder.h"
#include "platform/capture/kvn_dshow_capture_source.h"
#include "platform/capture/kvn_dshow_sample_grabber.h"

using namespace kvn_dshow;

namespace {

constexpr unsigned live_frame_count = 50;
constexpr long graph_stop_wait_ms = 10000;
constexpr REFERENCE_TIME live_units_per_second = 10'000'000;
const std::wstring sample_grabber_name = L"SampleGrabber";
const std::wstring null_renderer_name = L"NullRenderer";

std::wstring wide(const wxString& text) { return text.ToStdWstring(); }

// The play modes a live picture cannot follow, translated.
const std::vector<wxString>& refused_play_modes() {
    // Translated once, on the first call; a later change of language does not reach this list.
    static const std::vector<wxString> modes = {translate("oneshot"), translate("bounce"), translate("jitter"),
                                                translate("random"), translate("stop###end")};
    return modes;
}

}  // namespace

kvn_livecapture::kvn_livecapture(kvn_config& config, CGraph::property_pages pages)
    : kvn_pooledmedia(config), graph(std::make_unique<CGraph>()), property_pages(std::move(pages)) {
    register_live_source_prefix(sanitize_live_device_name("NDI:"));
}

kvn_livecapture::~kvn_livecapture() {
    // The streaming thread ends before the graph and the ring go.
    if (graph) {
        const auto control = graph->GetMediaControl();
        control->Stop();
        FILTER_STATE state = State_Stopped;
        // Waits up to 10000 ms for the stop to finish before the graph is destroyed, since the
        // callback still uses the ring.
        control->GetState(graph_stop_wait_ms, state);
        graph.reset();
    }
    ring.reset();
}

void kvn_livecapture::register_kind(kvn_media_factory& factory, kvn_config& config, CGraph::property_pages pages) {
    // The config is captured by reference and must outlive the factory's use of it; the pages are
    // copied into each media.
    factory.register_constructor(kvn_media_kind::live, [&config, pages = std::move(pages)] {
        return std::make_unique<kvn_livecapture>(config, pages);
    });
    factory.list_live_devices = [&config] { return list_live_devices(config); };
}

std::vector<std::string> kvn_livecapture::list_live_devices(kvn_config& /*config*/) {
    std::vector<std::string> names;
    CGraph devices;
    devices.GetDeviceNames(names, CLSID_VideoInputDeviceCategory);
    return names;
}

int kvn_livecapture::get_media_kind() const { return kvn_media_kind::live; }

bool kvn_livecapture::openVerifyInit(const wxString& name) {
    const wxString sanitized = sanitize_live_device_name(name);
    set_filename(wxFileName(sanitized));
    settings_path = "/media/live/" + sanitized;
    const std::string section = settings_path.utf8_string();
    config_.set_string(section, "friendly_name", sanitized.utf8_string());
    config_.get_bool(section, "use_ocr", false);
    config_.get_bool(section, "use_deinterlace", false);

    // "Cam|2" gives base "Cam" and index 2, the third device of that name. A suffix that is not a
    // number, as in "Cam|x", gives index 0.
    std::size_t index = 0;
    wxString base = name;
    if (name.Contains("|")) {
        unsigned long number = 0;
        index = name.AfterFirst('|').ToULong(&number) ? number : 0;
        base = name.BeforeFirst('|');
    }
    device_name = base;
    if (base.StartsWith("NDI:") || base.StartsWith("Spout:")) {
        error_text = base.BeforeFirst(':') + ": not available on this system";
        return false;
    }
    return open_capture_device(index);
}

bool kvn_livecapture::open_capture_device(std::size_t wanted_index) {
    std::vector<std::string> names;
    graph->GetDeviceNames(names, CLSID_VideoInputDeviceCategory);
    const std::string wanted = device_name.utf8_string();
    // One past the last device stands for not found; it stays so when too few devices have the
    // name.
    std::size_t position = names.size();
    std::size_t remaining = wanted_index;
    // With devices A, B, A and index 1 for A, the first A uses up the count and position becomes
    // 2.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] != wanted) continue;
        if (remaining == 0) {
            position = i;
            break;
        }
        --remaining;
    }
    const std::wstring filter_name = wide(device_name);
    if (!graph->AddDeviceFilter(position, filter_name, CLSID_VideoInputDeviceCategory)) {
        error_text = "cannot find media";
        return false;
    }
    try {
        configure_stream_format(filter_name);
    } catch (const Exception&) {
        // The device keeps the format it had.
    }
    try {
        connect_grabber(filter_name);
    } catch (const Exception&) {
        error_text = "cannot connect video device " + device_name;
        return false;
    }
    // The ring's size comes from the width, height and subtype settled by now, so the ring cannot
    // be made earlier.
    if (!take_connected_format()) return false;
    // Clips ask for the newest sample or one a frame offset behind it.
    ring = std::make_shared<kvn_ringstreamtexture>(true);
    const auto [texels, rows] = ring_size_of_frame();
    ring->init(texels, rows, kvn_streamtexture::flag_bgra);
    if (config_.get_bool("/media/live", "liveframe_quick_redraw", false)) ring->set_wake_callback(request_live_redraw);
    // Paused only after the ring exists, because the sample callback discards whatever arrives
    // without one.
    graph->GetMediaControl()->Pause();
    return true;
}

void kvn_livecapture::configure_stream_format(const std::wstring& filter_name) {
    // The device keeps its format when it refuses the stored one.
    auto* source = dynamic_cast<capture_source_filter*>(graph->GetFilter(filter_name).get());
    if (!source) return;
    AM_MEDIA_TYPE type;
    VIDEOINFOHEADER header;
    if (source->GetFormat(type) != S_OK || !type.video_info(header)) return;
    const std::string section = settings_path.utf8_string();
    // Frame times are in units of 100 ns: 333333 gives 30 frames a second. A device that states no
    // time gives 0.
    const int device_rate =
        header.AvgTimePerFrame > 0 ? static_cast<int>(live_units_per_second / header.AvgTimePerFrame) : 0;
    // Without a stored rate at least 25 is asked for, even from a device that reports 15. The
    // lower limit of 1 keeps the division below from dividing by zero.
    const int rate = std::max(config_.get_int(section, "fps", std::max(device_rate, 25)), 1);
    header.AvgTimePerFrame = live_units_per_second / rate;
    // A negative height means the rows run from the top down. The settings hold the height without
    // its sign, so the sign is taken off for the default and put back on the result.
    const int sign = header.bmiHeader.biHeight < 0 ? -1 : 1;
    header.bmiHeader.biWidth = config_.get_int(section, "size_w", header.bmiHeader.biWidth);
    header.bmiHeader.biHeight = sign * config_.get_int(section, "size_h", sign * header.bmiHeader.biHeight);
    type.set_video_info(header);
    source->SetFormat(type);
}

void kvn_livecapture::connect_grabber(const std::wstring& filter_name) {
    auto grabber =
        std::dynamic_pointer_cast<sample_grabber_filter>(graph->AddFilter(CLSID_SampleGrabber, sample_grabber_name));
    graph->AddFilter(CLSID_NullRenderer, null_renderer_name);
    // The 0 selects SampleCB, which gets the sample itself, rather than BufferCB.
    grabber->SetCallback(this, 0);
    AM_MEDIA_TYPE wanted;
    wanted.majortype = MEDIATYPE_Video;
    wanted.subtype = MEDIASUBTYPE_RGB32;
    // RGB32 is asked for unless YUV is allowed and offered. The first NV12 or YUY2 type in the
    // device's own order wins, and the choice is kept because the ring size and the shader depend
    // on it.
    if (config_.get_bool("/media/live", "allow_yuv", false)) {
        const std::size_t outputs = graph->GetPinCount(filter_name, true);
        for (std::size_t i = 0; i < outputs && !yuv_subtype; ++i) {
            for (const AM_MEDIA_TYPE& offered : graph->GetPin(filter_name, 0, true)->EnumMediaTypes()) {
                if (offered.subtype == MEDIASUBTYPE_NV12 || offered.subtype == MEDIASUBTYPE_YUY2) {
                    yuv_subtype = offered.subtype;
                    wanted.subtype = offered.subtype;
                    break;
                }
            }
        }
    }
    grabber->SetMediaType(wanted);
    CaptureGraphBuilder2 builder;
    builder.SetFiltergraph(graph->GetGraphBuilder());
    builder.RenderStream(PIN_CATEGORY_PREVIEW, MEDIATYPE_Video, graph->GetFilter(filter_name), grabber,
                         graph->GetFilter(null_renderer_name));
    // Without a reference clock the renderer does not hold samples back until their time stamps,
    // so they pass as soon as they arrive.
    graph->GetGraphBuilder()->SetSyncSource(nullptr);
}

bool kvn_livecapture::take_connected_format() {
    if (!graph->GetMediaControl()) {
        error_text = "no media control";
        return false;
    }
    AM_MEDIA_TYPE connected;
    VIDEOINFOHEADER header;
    // Read at the far end of the chain after connecting, so this is the format really agreed on,
    // which may differ from the one asked for.
    if (graph->GetPin(null_renderer_name, 0, false)->ConnectionMediaType(connected) != S_OK ||
        !connected.video_info(header)) {
        error_text = "cannot get VIDEOINFOHEADER ";
        return false;
    }
    const int frame_height = std::abs(header.bmiHeader.biHeight);
    // The factor turns units of 100 ns into milliseconds: 400000 becomes 40 ms a frame.
    setup_frames(header.bmiHeader.biWidth, frame_height, live_frame_count,
                 static_cast<float>(static_cast<double>(header.AvgTimePerFrame) * 0.0001), false);
    top_down = header.bmiHeader.biHeight < 0;
    const std::string section = settings_path.utf8_string();
    // Stored so that the next opening asks for the same format; the rate is left alone when the
    // device reports no frame time.
    config_.set_int(section, "size_w", header.bmiHeader.biWidth);
    config_.set_int(section, "size_h", frame_height);
    if (header.AvgTimePerFrame > 0)
        config_.set_int(section, "fps", static_cast<int>(live_units_per_second / header.AvgTimePerFrame));
    return true;
}

std::pair<int, int> kvn_livecapture::ring_size_of_frame() const {
    // YUV samples travel as the device delivers them, four bytes to a texel
    // (the passes address them by byte): a YUYV row is width / 2 texels,
    // NV12's planes take three quarters of the rows at that width.
    const int half_width = std::max((width + 1) / 2, 1);
    // A 640 x 480 picture takes 320 x 480 texels here, which is two bytes a pixel.
    if (yuv_subtype == MEDIASUBTYPE_YUY2) return {half_width, height};
    // For 640 x 480 this gives 320 x 361: 360 rows for both planes, rounded up where needed, and
    // one more row.
    if (yuv_subtype == MEDIASUBTYPE_NV12) return {half_width, (height * 3 + 3) / 4 + 1};
    return {width, height};
}

// Nothing to load ahead: samples are pushed in by the streaming thread.
void kvn_livecapture::prepare_frame(int, int) {}

void kvn_livecapture::loadFrameIntoTexture(unsigned& frame, clip_ref, int offset) {
    // The counter stands one above the key of the last sample taken, and a negative offset moves
    // the key back by that many samples. Before a successful opening the black texture is shown.
    frame = ring ? ring->get_texture(sample_counter.load() + offset, offset) : blacktex();
}

void kvn_livecapture::on_user_count_changed(int active_users) {
    // Stored before the check, so the count is right even while nothing is open.
    user_count = active_users;
    if (!graph || !ring) return;
    if (active_users > 0)
        graph->GetMediaControl()->Run();
    else
        graph->GetMediaControl()->StopWhenReady();
}

void kvn_livecapture::get_speed_range(float& lowest, float& highest) {
    lowest = 0.0f;
    highest = 1.0f;
}

void kvn_livecapture::set_speed(clip_ref, double& speed) {
    // A live source either runs or stands still: 0.7 becomes 1 and 0.5 becomes 0. The caller's
    // value is changed to match, even when there is no graph to control.
    speed = speed > 0.5 ? 1.0 : 0.0;
    if (!graph || !ring) return;
    if (speed == 0.0)
        graph->GetMediaControl()->Pause();
    else
        graph->GetMediaControl()->Run();
}

bool kvn_livecapture::supports_play_mode(const wxString& mode) {
    const auto& refused = refused_play_modes();
    // Only the listed modes are refused; a mode not in the list is accepted, and the comparison is
    // with the translated text.
    return std::find(refused.begin(), refused.end(), mode) == refused.end();
}

wxString kvn_livecapture::get_info_text(clip_ref) { return {}; }

bool kvn_livecapture::needs_conversion_shader() const { return true; }

wxString kvn_livecapture::get_shader_name() const {
    // The YUV types are tested first, so the row direction matters only for RGB32 pictures.
    if (yuv_subtype == MEDIASUBTYPE_NV12) return "sys_NV12_BGRA";
    if (yuv_subtype == MEDIASUBTYPE_YUY2) return "sys_YUY2_BGRA";
    if (top_down) return "sys_live_remove_alpha_flip_vertical";
    return "sys_live_remove_alpha";
}

void kvn_livecapture::on_pointer_event(float, float, int action) {
    // The filter is looked up under the device name it was added with, so nothing is shown when
    // the device never opened.
    if (action != 2 || !graph || device_name.empty() || !graph->HasFilter(wide(device_name))) return;
    graph->ShowPropertyPages(wide(device_name), property_pages);
}

HRESULT kvn_livecapture::SampleCB(double, IMediaSample* sample) {
    if (!ring) return S_OK;
    const std::uint8_t* data = nullptr;
    sample->GetPointer(&data);
    // Taking the old value and adding one in a single step gives each sample its own key, starting
    // at 0. The counter moves before the upload, so a reader can see the new count while the
    // picture is still on its way.
    const int key = sample_counter.fetch_add(1);
    ring->upload(data, static_cast<std::size_t>(sample->GetActualDataLength()), key, false);
    return S_OK;
}

HRESULT kvn_livecapture::BufferCB(double, const std::uint8_t*, long) { return S_OK; }

FILTER_STATE kvn_livecapture::graph_state() const {
    FILTER_STATE state = State_Stopped;
    // A wait of 0 asks for the state at once instead of blocking until a change is complete;
    // without a graph the answer is stopped.
    if (graph) graph->GetMediaControl()->GetState(0, state);
    return state;
}
