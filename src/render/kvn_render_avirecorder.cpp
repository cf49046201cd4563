/*
 * Records frames by passing each through a hand-over buffer, a converted slot and the file writer.
 * feed queues a buffer, take_pending or take_over_pending marks it as the one in hand through
 * reading_, convert fills a vector, and write_caught writes it and reports it to arrived. Since a
 * single reading_ serves both worker threads, one frame at most is being converted, which keeps
 * the file in order. The session number ties frames to their recording: stop raises it, and
 * whatever still carries an older number is neither written nor counted again.
 */
#include "render/kvn_render_avirecorder.h"

#include <cstring>

#include <wx/string.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_heapmanager.h"
#include "media/avi/avi_pixel_rows.h"

namespace {

std::size_t hand_over_bytes(int width, int height) {
    // The casts come before the multiplication, so the product is formed in std::size_t and not in
    // int.
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

std::size_t converted_bytes(int width, int height) {
    return static_cast<std::size_t>(height) * static_cast<std::size_t>(avi_bitmap_info::row_bytes_24(width));
}

// Copies a frame into a hand-over buffer (64-byte aligned) that another
// thread reads once: on x86-64 the stores bypass the caches, so the copy
// neither waits for the buffer's lines, wherever they were last read, nor
// pushes the frame loop's own data out of the cache.
void copy_frame(std::uint8_t* target, const std::uint8_t* source, std::size_t bytes) {
#if defined(__x86_64__)
    std::size_t done = 0;
    // Whole 64-byte blocks only: for 100 bytes this loop copies 64 and the memcpy below copies the
    // other 36.
    for (; done + 64 <= bytes; done += 64) {
        const auto* from = reinterpret_cast<const __m128i*>(source + done);
        auto* to = reinterpret_cast<__m128i*>(target + done);
        const __m128i a = _mm_loadu_si128(from);
        const __m128i b = _mm_loadu_si128(from + 1);
        const __m128i c = _mm_loadu_si128(from + 2);
        const __m128i d = _mm_loadu_si128(from + 3);
        // Streaming stores need a 16-byte aligned target, which the hand-over buffer's alignment
        // gives. The source may have any alignment, hence the unaligned loads above.
        _mm_stream_si128(to, a);
        _mm_stream_si128(to + 1, b);
        _mm_stream_si128(to + 2, c);
        _mm_stream_si128(to + 3, d);
    }
    // The streamed stores are seen before the frame is marked pending.
    _mm_sfence();
    std::memcpy(target + done, source + done, bytes - done);
#else
    std::memcpy(target, source, bytes);
#endif
}

}  // namespace

void kvn_render_avirecorder::heap_block_free::operator()(std::uint8_t* block) const { heap_cachefree(block); }

kvn_render_avirecorder::kvn_render_avirecorder(std::chrono::milliseconds wait, std::chrono::milliseconds stop_wait)
    : wait_(wait), stop_wait_(stop_wait) {
    converter_ = std::thread([this] { convert_frames(); });
    muxer_ = std::thread([this] { mux_frames(); });
}

kvn_render_avirecorder::~kvn_render_avirecorder() {
    // Comes first because the worker threads must still run to bring the taken frames into the
    // file. Once the quit flags are set, they drop what is queued.
    stop();
    {
        const std::lock_guard<std::mutex> lock(frame_lock_);
        // Set under the lock, so that a thread between testing its condition and going to sleep
        // cannot miss the wake-up. Both flags are set before the first join, since the conversion
        // thread may be waiting on either condition.
        quit_ = true;
    }
    frame_ready_.notify_all();
    {
        const std::lock_guard<std::mutex> lock(converted_lock_);
        converted_quit_ = true;
    }
    converted_changed_.notify_all();
    converter_.join();
    muxer_.join();
}

bool kvn_render_avirecorder::has_pending_frame() {
    const std::lock_guard<std::mutex> lock(frame_lock_);
    return pending_count_ > 0;
}

std::string kvn_render_avirecorder::file_name() {
    const std::lock_guard<std::mutex> lock(writer_lock_);
    return writer_.file_name();
}

int kvn_render_avirecorder::start(const std::string& path, int width, int height, int rate,
                                  avi_compression_chooser& chooser) {
    // Runs before the size check, so a refused size also ends the recording that was running. It
    // also leaves the frame size at 0, so feed takes nothing until the end of start.
    stop();
    if (width < 1 || width > max_side || height < 1 || height > max_side) {
        KVN_ERROR(wxString::Format("%s: The virtual camera size %d x %d is outside 1..%d; nothing is recorded",
                                   bad_size_code, width, height, max_side));
        return -1;
    }
    std::uint64_t session = 0;
    {
        // A buffer is replaced only while the conversion thread reads none.
        std::unique_lock<std::mutex> lock(frame_lock_);
        buffer_freed_.wait(lock, [this] { return reading_ < 0; });
        for (hand_over_buffer& buffer : hand_over_) buffer.reserve(hand_over_bytes(width, height));
        pending_count_ = 0;
        session = ++session_;
    }
    int result = 0;
    {
        const std::lock_guard<std::mutex> lock(writer_lock_);
        writer_.set_file_name(path);
        writer_.frame_rate = rate;
        writer_.set_format(avi_bitmap_info::rgb24(width, height));
        // The writer stays locked while the chooser is asked. The result decides: 0 binds the file
        // to this session, a negative one is reported, a positive one closes without a message.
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
        // A width other than 0 is what opens feed. It is set last, after the counters are cleared,
        // so a recording that failed to open never takes a frame.
        frame_width_ = width;
        frame_height_ = height;
    }
    return 0;
}

void kvn_render_avirecorder::stop() {
    {
        // No frame is taken any more; those taken go on to the file.
        std::unique_lock<std::mutex> lock(frame_lock_);
        frame_width_ = frame_height_ = 0;
        // The wait releases the lock, which the worker threads need to take frames and to count
        // them as arrived.
        all_arrived_.wait_for(lock, stop_wait_, [this] { return on_their_way_ == 0; });
    }
    bool closed = false;
    std::string name;
    {
        // Holding the writer, no frame is being written: what has not arrived
        // now is lost, and frames of this recording still on the way are
        // not written (their session is over).
        const std::lock_guard<std::mutex> lock(writer_lock_);
        {
            const std::lock_guard<std::mutex> frames(frame_lock_);
            lost_frames_ += on_their_way_;
            on_their_way_ = 0;
            pending_count_ = 0;
            // From here arrived ignores the frames just counted as lost; without the new number
            // they would be subtracted from on_their_way_ a second time.
            ++session_;
        }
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
    {
        std::unique_lock<std::mutex> lock(frame_lock_);
        if (fixed_frame_times)
            buffer_freed_.wait_for(lock, wait_,
                                   [this] { return frame_width_ == 0 || (taken_any_ && free_buffer() >= 0); });
        if (frame_width_ == 0) return false;
        // A refused frame is counted as lost but never enters on_their_way_, so stop does not wait
        // for it.
        if (width != frame_width_ || height != frame_height_ || !pixels || bytes < hand_over_bytes(width, height)) {
            ++lost_frames_;
            return false;
        }
        // Real time, buffer 0 being read and 1 pending: none is free, so frame 1 is dropped and
        // its buffer reused. Real time, only 0 pending: frame 0 is dropped and the new one goes
        // into buffer 1. Fixed frame times, only 0 pending: nothing is dropped and the order
        // becomes 0, 1. With no buffer free at least one must be pending, as only one can be read,
        // so target ends up valid.
        int target = free_buffer();
        if ((!fixed_frame_times || target < 0) && pending_count_ > 0) {
            // The newest pending frame is replaced.
            ++lost_frames_;
            --on_their_way_;
            const int replaced = pending_order_[--pending_count_];
            if (target < 0) target = replaced;
        }
        ++on_their_way_;
        copy_frame(hand_over_[target].data.get(), pixels, hand_over_bytes(width, height));
        pending_order_[pending_count_++] = target;
        // The tag is filed by buffer and not by queue position, so it stays right when the order
        // shifts.
        pending_tags_[target] = {width, height, session_};
    }
    frame_ready_.notify_one();
    return true;
}

int kvn_render_avirecorder::free_buffer() const {
    for (int buffer = 0; buffer < 2; ++buffer) {
        // With no frame in hand reading_ is -1 and matches neither buffer.
        bool used = buffer == reading_;
        for (int n = 0; n < pending_count_; ++n) used = used || pending_order_[n] == buffer;
        if (!used) return buffer;
    }
    return -1;
}

void kvn_render_avirecorder::convert_frames() {
    for (;;) {
        // The slot is secured before a frame is taken. The other way round, a frame could be held
        // in hand while the queue is full, and the muxing thread could not take over.
        const int slot = wait_for_free_slot();
        if (slot < 0) return;
        frame_tag tag;
        const int buffer = take_pending(tag);
        if (buffer < 0) return;
        std::vector<std::uint8_t>& converted = converted_[slot];
        // The frame stays in hand until it is in the queue, so the muxing
        // thread takes over no later frame before it.
        if (convert(buffer, tag, converted)) pass_converted(slot, tag);
        end_reading();
    }
}

bool kvn_render_avirecorder::convert(int buffer, const frame_tag& tag, std::vector<std::uint8_t>& out) {
    try {
        out.resize(converted_bytes(tag.width, tag.height));
        avi_pixel_rows::to_bgr24(hand_over_[buffer].data.get(), tag.width, tag.height, out.data());
        return true;
    } catch (const std::exception& error) {
        // Out of memory: this frame is lost; the recording goes on.
        KVN_ERROR(wxString::Format("%s: A recorded frame was lost: %s", write_failed_code, error.what()));
        // Callers must not hold writer_lock_ here, as the mutex is not recursive. It is taken
        // before arrived takes frame_lock_, the same order as in stop.
        const std::lock_guard<std::mutex> lock(writer_lock_);
        arrived(tag.session, true);
        return false;
    }
}

int kvn_render_avirecorder::wait_for_free_slot() {
    std::unique_lock<std::mutex> lock(converted_lock_);
    converted_changed_.wait(lock, [this] { return converted_count_ < converted_slots || converted_quit_; });
    if (converted_quit_) return -1;
    // With first 0 and count 1 this is slot 1. If the muxing thread then takes a frame, first is 1
    // and count 0, which still gives slot 1.
    return (converted_first_ + converted_count_) % converted_slots;
}

int kvn_render_avirecorder::take_pending(frame_tag& tag) {
    std::unique_lock<std::mutex> lock(frame_lock_);
    // Waiting for reading_ to clear matters when the muxing thread has taken over a frame: a later
    // one converted meanwhile could overtake it.
    frame_ready_.wait(lock, [this] { return (pending_count_ > 0 && reading_ < 0) || quit_; });
    if (quit_) return -1;
    return take_oldest(tag);
}

int kvn_render_avirecorder::take_over_pending(frame_tag& tag) {
    const std::lock_guard<std::mutex> lock(frame_lock_);
    if (pending_count_ == 0 || reading_ >= 0) return -1;
    return take_oldest(tag);
}

int kvn_render_avirecorder::take_oldest(frame_tag& tag) {
    reading_ = pending_order_[0];
    // With buffers 1, 0 pending, 1 is now read and 0 moves to the front. With a single frame
    // pending the copied entry lies beyond the count and is not looked at.
    pending_order_[0] = pending_order_[1];
    --pending_count_;
    tag = pending_tags_[reading_];
    if (!taken_any_) {
        taken_any_ = true;
        // Releases a feed that waits for the first take, which may happen even with a buffer free.
        buffer_freed_.notify_all();
    }
    return reading_;
}

void kvn_render_avirecorder::end_reading() {
    {
        const std::lock_guard<std::mutex> lock(frame_lock_);
        reading_ = -1;
    }
    // Wakes feed or start, which wait for a buffer, while frame_ready_ wakes the conversion
    // thread, whose condition also needs reading_ cleared.
    buffer_freed_.notify_all();
    frame_ready_.notify_all();
}

void kvn_render_avirecorder::pass_converted(int slot, const frame_tag& tag) {
    {
        const std::lock_guard<std::mutex> lock(converted_lock_);
        converted_tags_[slot] = tag;
        ++converted_count_;
    }
    converted_changed_.notify_all();
}

bool kvn_render_avirecorder::take_converted(std::vector<std::uint8_t>& muxing, frame_tag& tag, bool wait) {
    {
        std::unique_lock<std::mutex> lock(converted_lock_);
        if (wait) converted_changed_.wait(lock, [this] { return converted_count_ > 0 || converted_quit_; });
        if (converted_count_ == 0 || converted_quit_) return false;
        // Swapping moves no pixels under the lock and leaves the old vector in the slot, so its
        // memory serves a later frame.
        muxing.swap(converted_[converted_first_]);
        tag = converted_tags_[converted_first_];
        converted_first_ = (converted_first_ + 1) % converted_slots;
        --converted_count_;
    }
    converted_changed_.notify_all();
    return true;
}

bool kvn_render_avirecorder::muxing_ends() {
    const std::lock_guard<std::mutex> lock(converted_lock_);
    return converted_quit_;
}

void kvn_render_avirecorder::mux_frames() {
    std::vector<std::uint8_t> muxing;
    frame_tag tag;
    while (!muxing_ends()) {
        if (take_converted(muxing, tag, false)) {
            write_caught(muxing, tag.session);
            continue;
        }
        // Nothing converted: while the conversion thread has no frame in
        // hand (it may be late to run), this thread converts the pending
        // frame itself rather than wait.
        const int buffer = take_over_pending(tag);
        if (buffer < 0) {
            // Either nothing is pending or the conversion thread has a frame in hand, so sleeping
            // until something is queued loses no time.
            if (take_converted(muxing, tag, true)) write_caught(muxing, tag.session);
            continue;
        }
        // Frames queued before the take-over are older: they go first.
        frame_tag queued;
        while (take_converted(muxing, queued, false)) write_caught(muxing, queued.session);
        const bool converted = convert(buffer, tag, muxing);
        end_reading();
        if (converted) write_caught(muxing, tag.session);
    }
}

void kvn_render_avirecorder::write_caught(const std::vector<std::uint8_t>& out, std::uint64_t session) {
    // Held over both the write and the count, so stop sees a frame either as still on its way or
    // as fully dealt with.
    const std::lock_guard<std::mutex> lock(writer_lock_);
    bool lost = false;
    try {
        write(out, session);
    } catch (const std::exception& error) {
        lost = true;
        KVN_ERROR(wxString::Format("%s: A recorded frame was lost: %s", write_failed_code, error.what()));
    }
    arrived(session, lost);
}

void kvn_render_avirecorder::arrived(std::uint64_t session, bool lost) {
    {
        const std::lock_guard<std::mutex> lock(frame_lock_);
        // A recording that stopped counted its frames still on the way.
        if (session != session_) return;
        --on_their_way_;
        if (lost) ++lost_frames_;
    }
    // Wakes stop, which tests the count again itself.
    all_arrived_.notify_all();
}

void kvn_render_avirecorder::hand_over_buffer::reserve(std::size_t bytes) {
    // Buffers only grow: a smaller recording keeps the larger block.
    if (bytes <= capacity) return;
    data.reset(static_cast<std::uint8_t*>(heap_cachemalloc(bytes)));
    if (!data) {
        // Must match the empty pointer, or a later reserve would take the missing block for large
        // enough. The exception leaves through start.
        capacity = 0;
        throw std::bad_alloc();
    }
    // The pages are mapped now rather than in the frame loop's first copies.
    std::memset(data.get(), 0, bytes);
    capacity = bytes;
}

void kvn_render_avirecorder::write(const std::vector<std::uint8_t>& out, std::uint64_t session) {
    // The session test keeps a late frame out of a file opened by a newer start, and the size test
    // keeps the writer from reading past the end of the vector.
    if (!writer_.is_open() || writer_session_ != session || out.size() < std::size_t{writer_.format().image_size})
        return;
    if (writer_.write_frame(out.data()) == 0) {
        ++written_frames_;
        return;
    }
    // One line; the file keeps what was written and gets its index.
    KVN_ERROR(wxString::Format("%s: Recording stopped, writing %s failed: %s", write_failed_code,
                               wxString::FromUTF8(writer_.file_name()), wxString::FromUTF8(writer_.last_error())));
    // With the file closed, frames that follow return at the top of this method, so the error is
    // logged once per recording.
    writer_.close();
    writer_session_ = 0;
    write_failed_ = true;
}
