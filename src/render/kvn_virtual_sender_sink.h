// kvn_virtual_sender_sink: the master output's network and texture-sharing
// senders. It opens one NDI sender and one texture-sharing (Spout) sender
// for every address chosen for that kind, each named after its address,
// and every frame lets each address's widget render its preview at the
// render size and publishes it:
// - NDI: read back through two pixel-pack buffers (never waiting for the
//   graphics card), so each send carries the picture of the frame before
//   (the very first send an unfilled picture); BGRX rows, top row first
//   (the preview is rendered upside down, so GL's bottom-up readback
//   yields top-down rows). A send that throws is logged (S019) and the
//   next frame sends again.
// - Spout: the preview texture itself, turned upside down on the way. A
//   failure ends the Spout step of that frame.
// An address whose widget is gone or cannot show a preview is skipped.
// Senders that cannot be made leave their address without that output;
// one information line per kind names them with the reason.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/gldraw/kvn_pixel_pack_reader.h"
#include "platform/kvn_ndi.h"
#include "platform/kvn_spout.h"
#include "render/kvn_output_sink.h"

class FramebufferObject;
class kvn_previewable;
class kvn_widgetregistry;

class kvn_virtual_sender_sink : public kvn_output_sink {
public:
    // The widget that can show a preview at an address; null when there is
    // none.
    using previewable_resolver = std::function<kvn_previewable*(const std::string& address)>;
    // The resolver through a widget registry (null: none, and nothing is found).
    static kvn_previewable* resolve_registered_previewable(kvn_widgetregistry* registry, const std::string& address);

    // Both runtimes outlive the sink.
    kvn_virtual_sender_sink(kvn_ndi_runtime& ndi, kvn_spout_runtime& spout, previewable_resolver resolver);
    ~kvn_virtual_sender_sink() override;
    kvn_virtual_sender_sink(const kvn_virtual_sender_sink&) = delete;
    kvn_virtual_sender_sink& operator=(const kvn_virtual_sender_sink&) = delete;

    // Opens the senders at width x height and frame_rate (below 1: 30)
    // frames a second, after closing those open.
    void open(const std::set<std::string>& ndi_addresses, const std::set<std::string>& spout_addresses, int width,
              int height, int frame_rate);
    void close();

    void send_frame(const kvn_output_frame& frame) override;

    std::size_t ndi_sender_count() const { return ndi_senders.size(); }
    std::size_t spout_sender_count() const { return spout_senders.size(); }

private:
    struct ndi_record {
        std::string address;
        std::unique_ptr<kvn_ndi_sender> sender;
        kvn_ndi_video_frame frame;
        kvn_pixel_pack_reader reader;
        // The frame handed to the last send stays unchanged until the next
        // send: the two pictures take turns.
        std::array<std::vector<std::uint8_t>, 2> pictures;
        bool flip = false;
    };
    struct spout_record {
        std::string address;
        std::unique_ptr<kvn_spout_library> library;
    };

    void open_ndi(const std::set<std::string>& addresses, int frame_rate);
    void open_spout(const std::set<std::string>& addresses);
    void send_ndi_frames();
    void send_ndi_frame(ndi_record& record, kvn_previewable& source);
    void send_spout_frames();

    kvn_ndi_runtime& ndi;
    kvn_spout_runtime& spout;
    previewable_resolver resolve;
    int width = 0;
    int height = 0;
    std::vector<std::unique_ptr<ndi_record>> ndi_senders;
    std::vector<spout_record> spout_senders;
    std::unique_ptr<FramebufferObject> read_framebuffer;
};
