/*
 * Publishes the previews of chosen widgets as NDI and Spout video, one sender per address. open()
 * makes the senders for a fixed size, and send_frame() looks each address up again, has the
 * preview drawn at that size and sends it. NDI needs the pixels in memory, so its path goes
 * through a framebuffer, a delayed readback and two alternating pictures; Spout is handed the
 * texture directly. close() drops everything, and open() starts with it.
 */
#include "render/kvn_virtual_sender_sink.h"

#include <cstring>
#include <exception>
#include <utility>

#include <wx/string.h>

#include "clips/kvn_previewable.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/report/kvn_report.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_widget.h"

namespace {

constexpr int sender_default_frame_rate = 30;

// "<kind>: no sender for a, b (reason)".
void log_senders_left_without(const char* kind, const std::vector<std::string>& addresses, const std::string& reason) {
    if (addresses.empty()) return;
    std::string text = std::string(kind) + ": no sender for ";
    for (std::size_t i = 0; i < addresses.size(); ++i) text += (i ? ", " : "") + addresses[i];
    KVN_INFO(wxString::FromUTF8(text + " (" + reason + ")"));
}

}  // namespace

kvn_previewable* kvn_virtual_sender_sink::resolve_registered_previewable(kvn_widgetregistry* registry,
                                                                         const std::string& address) {
    if (!registry) return nullptr;
    const kvn_wptr<kvn_widget> widget = registry->resolve_address(wxString::FromUTF8(address));
    // The cast gives null both for an address without a widget and for a widget that has no
    // preview, so callers need a single test.
    return dynamic_cast<kvn_previewable*>(widget.target());
}

kvn_virtual_sender_sink::kvn_virtual_sender_sink(kvn_ndi_runtime& ndi_runtime, kvn_spout_runtime& spout_runtime,
                                                 previewable_resolver resolver)
    : ndi(ndi_runtime), spout(spout_runtime), resolve(std::move(resolver)) {}

kvn_virtual_sender_sink::~kvn_virtual_sender_sink() { close(); }

void kvn_virtual_sender_sink::open(const std::set<std::string>& ndi_addresses,
                                   const std::set<std::string>& spout_addresses, int render_width, int render_height,
                                   int frame_rate) {
    close();
    width = render_width;
    height = render_height;
    // Without a size no sender is made, and the senders' later frames do nothing because both
    // lists are empty.
    if (width <= 0 || height <= 0) {
        const char* reason = "the output has no size";
        log_senders_left_without("NDI", {ndi_addresses.begin(), ndi_addresses.end()}, reason);
        log_senders_left_without("Spout", {spout_addresses.begin(), spout_addresses.end()}, reason);
        return;
    }
    open_ndi(ndi_addresses, frame_rate > 0 ? frame_rate : sender_default_frame_rate);
    open_spout(spout_addresses);
}

void kvn_virtual_sender_sink::open_ndi(const std::set<std::string>& addresses, int frame_rate) {
    std::vector<std::string> left_without;
    std::string reason;
    for (const std::string& address : addresses) {
        auto record = std::make_unique<ndi_record>();
        try {
            record->sender = ndi.create_sender({address, "", true, true});
        } catch (const std::exception& error) {
            // A failure costs only this address, and the loop goes on. The reason is overwritten
            // each time, so the log line shows the last one for all the addresses it lists.
            reason = error.what();
        }
        if (!record->sender) {
            left_without.push_back(address);
            continue;
        }
        record->address = address;
        record->frame.xres = width;
        record->frame.yres = height;
        record->frame.frame_rate_n = frame_rate;
        record->frame.frame_rate_d = 1;
        record->reader.resize(width, height, GL_BGRA);
        const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
        // Zero-filled because the first frames are sent before a readback has arrived. The size,
        // 8294400 bytes at 1920 x 1080, is also the length of each later copy.
        for (auto& picture : record->pictures) picture.assign(bytes, 0);
        ndi_senders.push_back(std::move(record));
    }
    log_senders_left_without("NDI", left_without, reason.empty() ? "the runtime made none" : reason);
}

void kvn_virtual_sender_sink::open_spout(const std::set<std::string>& addresses) {
    // Declared outside the try so that the handler knows where the loop stopped: if b fails among
    // a, b and c, a keeps its sender while b and c are logged.
    auto next = addresses.begin();
    try {
        for (; next != addresses.end(); ++next) {
            std::unique_ptr<kvn_spout_library> library = spout.create_library();
            library->create_sender(*next, width, height, 0);
            spout_senders.push_back({*next, std::move(library)});
        }
    } catch (const std::exception& error) {
        // The first failure ends the step; the senders made so far stay.
        log_senders_left_without("Spout", std::vector<std::string>(next, addresses.end()), error.what());
    }
}

void kvn_virtual_sender_sink::close() {
    ndi_senders.clear();
    // Each sender is released while its library still exists; clearing the list then destroys the
    // libraries.
    for (spout_record& record : spout_senders) record.library->release_sender();
    spout_senders.clear();
    read_framebuffer.reset();
}

// The output frame itself is not used: what is sent comes from the widgets' own previews.
void kvn_virtual_sender_sink::send_frame(const kvn_output_frame&) {
    send_ndi_frames();
    send_spout_frames();
}

void kvn_virtual_sender_sink::send_ndi_frames() {
    if (ndi_senders.empty()) return;
    // Made at the first frame with an NDI sender, and again after close() has dropped it.
    if (!read_framebuffer) read_framebuffer = std::make_unique<FramebufferObject>();
    for (const auto& record : ndi_senders) {
        kvn_previewable* source = resolve(record->address);
        if (!source) continue;
        send_ndi_frame(*record, *source);
    }
}

void kvn_virtual_sender_sink::send_ndi_frame(ndi_record& record, kvn_previewable& source) {
    // The height is negated for this call only; the reader, the pictures and the NDI frame keep it
    // positive, and the Spout step passes it plain.
    source.update_preview({width, -height}, false);
    read_framebuffer->bind();
    read_framebuffer->attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source.get_preview_texture(), 0, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    const unsigned char* previous = record.reader.read_next();
    // NDI may go on reading a picture after the asynchronous send returns, until the next send on
    // that sender. The two pictures therefore take turns: frame 0 fills the first, frame 1 the
    // second, and frame 2 the first again, which frame 1's send has released. When the reader has
    // nothing yet, the picture goes out with its old content.
    std::vector<std::uint8_t>& picture = record.pictures[record.flip ? 1 : 0];
    if (previous) std::memcpy(picture.data(), previous, picture.size());
    record.reader.unmap();
    // Detached at once so that the shared framebuffer keeps no hold on a texture that belongs to
    // the source.
    read_framebuffer->unbind_attachment(GL_COLOR_ATTACHMENT0);
    FramebufferObject::bind_default();
    record.flip = !record.flip;
    record.frame.data = picture.data();
    try {
        // Caught per sender, so one failing send does not keep the remaining NDI senders from
        // their frame.
        record.sender->send_video_async(record.frame);
    } catch (const std::exception&) {
        KVN_INFO("S019: Exception during ndi send");
    }
}

void kvn_virtual_sender_sink::send_spout_frames() {
    try {
        // The try encloses the whole loop, unlike the NDI step: senders before the failing one
        // have already sent, those after it miss this frame.
        for (spout_record& record : spout_senders) {
            kvn_previewable* source = resolve(record.address);
            if (!source) continue;
            source->update_preview({width, height}, false);
            record.library->send_texture(source->get_preview_texture(), GL_TEXTURE_2D, width, height, true, 0);
        }
    } catch (const std::exception&) {
        // A sharing failure ends this frame's step; the next frame tries again.
        return;
    }
}
