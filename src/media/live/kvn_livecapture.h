// kvn_livecapture: a live video source played as a media (kind 4): a capture
// device (a V4L2 node, or a fake device of KVN_V4L2_FAKE) whose capture
// graph hands every sample through the sample grabber to a ring stream
// texture. Its name is the device name; a name ending in "|" and a number N
// opens the (N+1)-th device of that name. Its settings live in the section
// "/media/live/" + the name with every character outside A-Z, a-z, 0-9 as
// "_": size_w, size_h and fps ask the device for a size and rate and are
// written back with what it opened. NDI and Spout names are not sources of
// this kind on this system.
//
// After opening, the graph is paused; it runs while clips draw the media
// (or after a speed above 0.5) and stops when the last clip stops drawing
// it. A clip's negative frame offset shows the picture that many samples
// late. Loop and stop are its only play modes.
//
// Threads: the GUI thread, except SampleCB (the device's streaming thread),
// which touches only the sample counter and the ring. The destructor stops
// the graph (joining the streaming thread) before the graph and the ring go.
#pragma once
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "media/cache/kvn_pooledmedia.h"
#include "platform/capture/CGraph.h"
#include "platform/capture/kvn_dshow_media_sample.h"

class kvn_media_factory;
class kvn_ringstreamtexture;

class kvn_livecapture final : public kvn_pooledmedia, public kvn_dshow::ISampleGrabberCB {
public:
    // pages: shows a device's settings when the user asks for them (empty:
    // nothing is shown). The settings store outlives the media.
    kvn_livecapture(kvn_config& config, CGraph::property_pages pages = {});
    ~kvn_livecapture() override;

    // The live kind in the factory, and the factory's list of live devices.
    static void register_kind(kvn_media_factory& factory, kvn_config& config, CGraph::property_pages pages);
    // Every live device name: the capture devices in node order (duplicates
    // as they are; numbering them is the cache's work).
    static std::vector<std::string> list_live_devices(kvn_config& config);

    int get_media_kind() const override;
    bool openVerifyInit(const wxString& name) override;
    void prepare_frame(int frame, int frames_ahead) override;
    void loadFrameIntoTexture(unsigned& frame, clip_ref clip, int offset) override;
    void on_user_count_changed(int active_users) override;
    void get_speed_range(float& lowest, float& highest) override;
    void set_speed(clip_ref clip, double& speed) override;
    bool supports_play_mode(const wxString& mode) override;
    wxString get_info_text(clip_ref clip) override;
    bool needs_conversion_shader() const override;
    wxString get_shader_name() const override;
    // Action 2 shows the device's settings.
    void on_pointer_event(float x, float y, int action) override;

    // ISampleGrabberCB
    HRESULT SampleCB(double time, kvn_dshow::IMediaSample* sample) override;
    HRESULT BufferCB(double time, const std::uint8_t* buffer, long length) override;

    const wxString& get_settings_path() const { return settings_path; }
    const wxString& get_device_name() const { return device_name; }
    int get_sample_count() const { return sample_counter.load(); }
    int get_user_count() const { return user_count; }
    kvn_ringstreamtexture* get_ring() const { return ring.get(); }
    // The graph's state (stopped, paused, running).
    kvn_dshow::FILTER_STATE graph_state() const;

private:
    bool open_capture_device(std::size_t wanted_index);
    void configure_stream_format(const std::wstring& filter_name);
    void connect_grabber(const std::wstring& filter_name);
    bool take_connected_format();
    // The ring's texels and rows for one frame of the connected format.
    std::pair<int, int> ring_size_of_frame() const;

    wxString settings_path;
    std::unique_ptr<CGraph> graph;
    std::atomic<int> sample_counter{0};
    std::optional<kvn_dshow::GUID> yuv_subtype;
    bool top_down = false;
    wxString device_name;
    int user_count = 0;
    std::shared_ptr<kvn_ringstreamtexture> ring;
    CGraph::property_pages property_pages;
};
