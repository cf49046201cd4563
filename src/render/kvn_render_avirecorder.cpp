#include "render/kvn_render_avirecorder.h"

#include <bit>
#include <cstring>

#include <wx/string.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_heapmanager.h"

namespace {

std::size_t hand_over_bytes(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

#if defined(__x86_64__)
// Read once at load; the processor's features are probed first.
const bool recorder_has_ssse3 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();

// Four 4-byte pixels become 12 bytes in one shuffle; each store writes 16
// bytes, the last 4 of which the next group overwrites, so the row's last
// group is left to the caller. Answers the pixels converted.
__attribute__((target("ssse3"))) int convert_row_ssse3(const std::uint8_t* source, int width, std::uint8_t* target) {
    const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 8 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + std::size_t(x) * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + std::size_t(x) * 3), _mm_shuffle_epi8(pixels, order));
    }
    return x;
}
#endif

// Pixels from x on: four (16 bytes) become 12 bytes in two words
// (little-endian byte order), then one at a time.
static_assert(std::endian::native == std::endian::little);
void convert_row_rest(const std::uint8_t* source, int x, int width, std::uint8_t* target) {
    source += std::size_t(x) * 4;
    target += std::size_t(x) * 3;
    for (; x + 4 <= width; x += 4) {
        std::uint64_t first = 0;
        std::uint64_t second = 0;
        std::memcpy(&first, source, 8);
        std::memcpy(&second, source + 8, 8);
        const std::uint64_t low = (first & 0xFFFFFFull) | ((first >> 8) & 0xFFFFFF000000ull) | (second << 48);
        const auto high = static_cast<std::uint32_t>(((second >> 16) & 0xFFull) | ((second >> 24) & 0xFFFFFF00ull));
        std::memcpy(target, &low, 8);
        std::memcpy(target + 8, &high, 4);
        source += 16;
        target += 12;
    }
    for (; x < width; ++x) {
        std::memcpy(target, source, 3);
        source += 4;
        target += 3;
    }
}

// 4-byte pixels (B, G, R, A) to 3-byte pixels (B, G, R), rows padded to 4
// bytes; both bottom row first.
void convert_rows(const std::uint8_t* in, int width, int height, std::uint8_t* out) {
    const auto row = static_cast<std::size_t>(avi_bitmap_info::row_bytes_24(width));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = in + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
        std::uint8_t* target = out + static_cast<std::size_t>(y) * row;
        int x = 0;
#if defined(__x86_64__)
        if (recorder_has_ssse3) x = convert_row_ssse3(source, width, target);
#endif
        convert_row_rest(source, x, width, target);
    }
}

}  // namespace

void kvn_render_avirecorder::heap_block_free::operator()(std::uint8_t* block) const { heap_cachefree(block); }

kvn_render_avirecorder::kvn_render_avirecorder(std::chrono::milliseconds wait) : wait_(wait) {
    thread_ = std::thread([this] { run(); });
}

kvn_render_avirecorder::~kvn_render_avirecorder() {
    stop();
    {
        const std::lock_guard<std::mutex> lock(frame_lock_);
        quit_ = true;
    }
    frame_ready_.notify_all();
    thread_.join();
}

bool kvn_render_avirecorder::has_pending_frame() {
    const std::lock_guard<std::mutex> lock(frame_lock_);
    return pending_;
}

std::string kvn_render_avirecorder::file_name() {
    const std::lock_guard<std::mutex> lock(writer_lock_);
    return writer_.file_name();
}

int kvn_render_avirecorder::start(const std::string& path, int width, int height, int rate,
                                  avi_compression_chooser& chooser) {
    stop();
    if (width < 1 || width > max_side || height < 1 || height > max_side) {
        KVN_ERROR(wxString::Format("%s: The virtual camera size %d x %d is outside 1..%d; nothing is recorded",
                                   bad_size_code, width, height, max_side));
        return -1;
    }
    std::uint64_t session = 0;
    {
        const std::lock_guard<std::mutex> lock(frame_lock_);
        frame_buffer_.reserve(hand_over_bytes(width, height));
        pending_ = false;
        session = ++session_;
    }
    int result = 0;
    {
        const std::lock_guard<std::mutex> lock(writer_lock_);
        writer_.set_file_name(path);
        writer_.frame_rate = rate;
        writer_.set_format(avi_bitmap_info::rgb24(width, height));
        result = writer_.open(chooser);
        if (result == 0) {
            writer_session_ = session;
        } else {
            if (result < 0) KVN_ERROR(wxString::FromUTF8(writer_.last_error()));
            writer_.close();
        }
    }
    if (result != 0) return result;
    write_failed_ = false;
    lost_frames_ = 0;
    written_frames_ = 0;
    {
        const std::lock_guard<std::mutex> lock(frame_lock_);
        frame_width_ = width;
        frame_height_ = height;
    }
    return 0;
}

void kvn_render_avirecorder::stop() {
    {
        // A frame not yet taken is dropped; frames of this recording still
        // on the way are not written.
        const std::lock_guard<std::mutex> lock(frame_lock_);
        pending_ = false;
        frame_width_ = frame_height_ = 0;
        ++session_;
    }
    bool closed = false;
    std::string name;
    {
        const std::lock_guard<std::mutex> lock(writer_lock_);
        if (writer_.is_open()) {
            closed = true;
            name = writer_.file_name();
            if (writer_.close() < 0) KVN_ERROR("Stopping Capture Avi failed");
        }
        writer_session_ = 0;
    }
    if (closed && lost_frames_ > 0)
        KVN_INFO(wxString::Format("%s: The recording %s lost %d frames", lost_frames_code, wxString::FromUTF8(name),
                                  lost_frames_.load()));
}

bool kvn_render_avirecorder::feed(const std::uint8_t* pixels, std::size_t bytes, int width, int height,
                                  bool fixed_frame_times) {
    if (fixed_frame_times) {
        std::unique_lock<std::mutex> lock(taken_lock_);
        frame_taken_.wait_for(lock, wait_, [this] { return taken_; });
        taken_ = false;
    }
    {
        const std::lock_guard<std::mutex> lock(frame_lock_);
        if (frame_width_ == 0) return false;
        if (width != frame_width_ || height != frame_height_ || !pixels || bytes < hand_over_bytes(width, height)) {
            ++lost_frames_;
            return false;
        }
        if (pending_) ++lost_frames_;
        std::memcpy(frame_buffer_.data.get(), pixels, hand_over_bytes(width, height));
        pending_ = true;
        pending_session_ = session_;
    }
    frame_ready_.notify_one();
    return true;
}

void kvn_render_avirecorder::run() {
    hand_over_buffer taken;
    std::vector<std::uint8_t> out;
    for (;;) {
        taken_frame frame;
        try {
            {
                std::unique_lock<std::mutex> lock(frame_lock_);
                frame_ready_.wait_for(lock, wait_, [this] { return pending_ || quit_; });
                if (quit_) return;
                if (!pending_) continue;
                frame = take_pending(taken);
            }
            signal_taken();
            // Outside the lock: the GUI thread copies the next frame meanwhile.
            out.resize(static_cast<std::size_t>(frame.height * avi_bitmap_info::row_bytes_24(frame.width)));
            convert_rows(taken.data.get(), frame.width, frame.height, out.data());
            write(out, frame.session);
        } catch (const std::exception& error) {
            // Out of memory: this frame is lost; the recording goes on.
            ++lost_frames_;
            KVN_ERROR(wxString::Format("%s: A recorded frame was lost: %s", write_failed_code, error.what()));
        }
    }
}

kvn_render_avirecorder::taken_frame kvn_render_avirecorder::take_pending(hand_over_buffer& taken) {
    std::swap(taken, frame_buffer_);
    // The buffer handed back may be of an earlier, smaller size.
    frame_buffer_.reserve(hand_over_bytes(frame_width_, frame_height_));
    pending_ = false;
    return {frame_width_, frame_height_, pending_session_};
}

void kvn_render_avirecorder::hand_over_buffer::reserve(std::size_t bytes) {
    if (bytes <= capacity) return;
    data.reset(static_cast<std::uint8_t*>(heap_cachemalloc(bytes)));
    if (!data) {
        capacity = 0;
        throw std::bad_alloc();
    }
    capacity = bytes;
}

void kvn_render_avirecorder::write(const std::vector<std::uint8_t>& out, std::uint64_t session) {
    {
        const std::lock_guard<std::mutex> lock(writer_lock_);
        if (!writer_.is_open() || writer_session_ != session || out.size() < std::size_t{writer_.format().image_size})
            return;
        if (writer_.write_frame(out.data()) == 0) {
            ++written_frames_;
        } else {
            // One line; the file keeps what was written and gets its index.
            KVN_ERROR(wxString::Format("%s: Recording stopped, writing %s failed: %s", write_failed_code,
                                       wxString::FromUTF8(writer_.file_name()),
                                       wxString::FromUTF8(writer_.last_error())));
            writer_.close();
            writer_session_ = 0;
            write_failed_ = true;
        }
    }
}

void kvn_render_avirecorder::signal_taken() {
    {
        const std::lock_guard<std::mutex> lock(taken_lock_);
        taken_ = true;
    }
    frame_taken_.notify_one();
}
