// The answer to a remote "preview" request: a 128 x 128 JPEG in one reply
// bundle.
#include <new>

#include "clips/kvn_previewable.h"
#include "control/kvn_osc_packet_writer.h"
#include "control/kvn_osc_received_message.h"
#include "control/kvn_osc_reply_sender.h"
#include "foundation/system/kvn_heapmanager.h"
#include "foundation/system/kvn_shell_state.h"

namespace {

// Room beyond the computed packet size, for nothing but safety.
constexpr std::size_t preview_reply_margin = 64;

// Holds the shared heap cache and one block from it for a scope.
class preview_reply_block {
public:
    explicit preview_reply_block(std::size_t size) : heap_(kvn_heapmanager_acquire()) {
        block_ = static_cast<char*>(heap_->cachemalloc(size));
        // A constructor that throws gets no destructor call, so the heap acquired above is
        // released here by hand.
        if (!block_) {
            kvn_heapmanager_release();
            throw std::bad_alloc();
        }
    }
    ~preview_reply_block() {
        // The block goes back first, while the heap it came from is still held.
        heap_->cachefree(block_);
        kvn_heapmanager_release();
    }
    // A copy would free the same block and release the heap a second time.
    preview_reply_block(const preview_reply_block&) = delete;
    preview_reply_block& operator=(const preview_reply_block&) = delete;

    char* data() const { return block_; }

private:
    kvn_heapmanager* heap_;
    char* block_ = nullptr;
};

}  // namespace

void kvn_previewable::send_preview_image(const kvn_osc_received_message& message, std::string id) {
    kvn_osc_reply_sender* sender = message.reply_sender();
    if (!sender) return;
    update_preview(kvn_default_preview_size, false);
    // Still 0 x 0 when no render has ever set a size; encode_into_image_memory does not check this
    // itself.
    if (width_ == 0 || height_ == 0) return;
    // The span points into image_memory_, so that memory stays open until the reply is sent and is
    // closed last.
    const std::span<const std::uint8_t> jpeg = encode_into_image_memory();

    const std::string address = message.address();
    // Address, id and the argument count of 1 must match those given to begin_osc_reply_packet, or
    // the block is sized for another packet.
    const std::size_t size =
        osc_reply_packet_size(address, id, 1, kvn_osc_packet_writer::padded_blob_size(jpeg.size()));
    preview_reply_block block(size + preview_reply_margin);
    kvn_osc_packet_writer writer(block.data(), size + preview_reply_margin);
    begin_osc_reply_packet(writer, address, id, kvn_shell::engine_time_ms(), 1);
    writer.add_blob(jpeg.data(), jpeg.size());
    // The writer's own count is sent, because the block also contains the unused margin.
    const std::size_t packet_size = writer.end_bundle_message();
    sender->send_reply(block.data(), packet_size);
    close_image_memory();
}
