// kvn_render_avirecorder: the master output's AVI recorder, three stages
// on three threads. The GUI thread hands it the virtual camera's frames
// (feed: one copy into a hand-over buffer under frame_lock); the
// conversion thread turns the oldest pending frame into 24-bit rows, into
// a free slot of the converted queue (converted_lock, converted_slots
// frames); the muxing thread writes the converted frames in order through
// its avi_file_writer. So the copy, the conversion and the file writes of
// successive frames run side by side. When nothing is converted and the
// conversion thread holds no frame (it may be late to run), the muxing
// thread converts the oldest pending frame itself rather than wait.
//
// There are two hand-over buffers; feed copies past the caches into one
// that is neither pending nor being converted. A recording is sized at
// start from one read of the camera size: the hand-over buffers (made
// ready there, so the first frames pay for no fresh memory), the file's
// format and the frames it takes (a frame of another size is not handed
// over and counts as lost). The conversion thread takes a frame only when
// a slot is free for it, so a converted frame is always written. In real
// time a frame that comes while an earlier one is still pending replaces
// the newest pending one, which is lost. In fixed frame times feed first
// waits up to `wait` for a free hand-over buffer (the first frame of the
// recorder's life waits for a frame ever to be taken, so the whole
// `wait`), so none is lost and the show goes at the recorder's pace; when
// the wait runs out the newest pending frame is replaced. A failed write
// stops the recording: one coded error line, the file is closed with its
// index, and write_failed() turns true. stop() takes no more frames, waits
// up to stop_wait until every frame feed took is written or lost (those
// still on their way then count as lost), closes the file and logs the
// lost frames; frames of a stopped recording still on their way are not
// written, so no write reaches a closed file.
//
// Threads: start, stop and feed on the GUI thread (start asks the
// compression on it); the conversion and muxing threads are owned and
// joined by the destructor. frame_lock is taken inside writer_lock where a
// frame's arrival is counted (so that a stop counts each frame as written or
// as lost, never both), never the other way round; converted_lock is held
// with neither.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/avi/avi_file_writer.h"

class kvn_render_avirecorder {
public:
    static constexpr int max_side = 4096;
    static constexpr std::chrono::milliseconds default_wait{1000};
    // The longest wait of stop() for the frames on their way.
    static constexpr std::chrono::milliseconds default_stop_wait{2000};
    // The coded texts of the recorder's own failures.
    static constexpr const char* bad_size_code = "ME041";
    static constexpr const char* write_failed_code = "ME042";
    static constexpr const char* lost_frames_code = "ME043";
    // Converted frames that may wait for the muxing thread.
    static constexpr int converted_slots = 2;

    // wait: the longest fixed-frame-time wait; stop_wait: the longest wait
    // of stop() for the frames on their way.
    explicit kvn_render_avirecorder(std::chrono::milliseconds wait = default_wait,
                                    std::chrono::milliseconds stop_wait = default_stop_wait);
    ~kvn_render_avirecorder();
    kvn_render_avirecorder(const kvn_render_avirecorder&) = delete;
    kvn_render_avirecorder& operator=(const kvn_render_avirecorder&) = delete;

    // Opens path for width x height frames at rate frames a second, asking
    // the chooser for the compression: the writer's result (0 recording; 1
    // cancelled, without a message; negative: refused or failed, reported).
    int start(const std::string& path, int width, int height, int rate, avi_compression_chooser& chooser);
    // Ends the recording (nothing happens while none runs).
    void stop();
    // Hands over a frame of width x height pixels of 4 bytes, bottom row
    // first; false when it was not taken (no recording, another size, too
    // few bytes).
    bool feed(const std::uint8_t* pixels, std::size_t bytes, int width, int height, bool fixed_frame_times);

    // The muxing thread stopped the recording after a failed write.
    bool write_failed() const { return write_failed_.load(); }
    // Frames lost in the current (or last) recording.
    int lost_frames() const { return lost_frames_.load(); }
    // Frames written in the current (or last) recording.
    int written_frames() const { return written_frames_.load(); }
    // A frame waits to be converted.
    bool has_pending_frame();
    // The number of the next proposed file name, counting every call.
    int next_proposal() { return proposals_++; }
    // The file being (or last) written.
    std::string file_name();

private:
    struct heap_block_free {
        void operator()(std::uint8_t* block) const;
    };
    using heap_block = std::unique_ptr<std::uint8_t, heap_block_free>;
    // A hand-over buffer from the heap cache.
    struct hand_over_buffer {
        heap_block data;
        std::size_t capacity = 0;
        // At least bytes long: a smaller one is replaced by a new block,
        // written through at once (throws without memory).
        void reserve(std::size_t bytes);
    };
    // A frame's size and the recording it belongs to.
    struct frame_tag {
        int width = 0;
        int height = 0;
        std::uint64_t session = 0;
    };

    void convert_frames();
    void mux_frames();
    // Waits until a slot of the converted queue is free and answers it; -1
    // when the threads end.
    int wait_for_free_slot();
    // Waits for the pending frame while no frame is in hand and marks its
    // buffer as read; -1 when the threads end.
    int take_pending(frame_tag& tag);
    // The same without waiting: -1 when there is none or a frame is in hand.
    int take_over_pending(frame_tag& tag);
    // Marks the oldest pending frame's buffer as read (frame_lock_ held).
    int take_oldest(frame_tag& tag);
    // A hand-over buffer neither pending nor read, or -1 (frame_lock_ held).
    int free_buffer() const;
    // Converts the hand-over buffer's frame into out; false when it was lost.
    bool convert(int buffer, const frame_tag& tag, std::vector<std::uint8_t>& out);
    void end_reading();
    void pass_converted(int slot, const frame_tag& tag);
    // Swaps the oldest converted frame into muxing; false when there is none
    // (after waiting for one, with wait) or the threads end.
    bool take_converted(std::vector<std::uint8_t>& muxing, frame_tag& tag, bool wait);
    bool muxing_ends();
    // Writes the frame when the open file belongs to session (writer_lock_ held).
    void write(const std::vector<std::uint8_t>& out, std::uint64_t session);
    // write, a failure to allocate counting the frame as lost; then the
    // frame has arrived. Under writer_lock_ throughout.
    void write_caught(const std::vector<std::uint8_t>& out, std::uint64_t session);
    // A frame of the recording session was written, or lost when lost is
    // set; nothing for a recording that stopped, which counted it already.
    // Called with writer_lock_ held.
    void arrived(std::uint64_t session, bool lost);

    const std::chrono::milliseconds wait_;
    const std::chrono::milliseconds stop_wait_;
    int proposals_ = 0;

    // GUI thread to conversion thread, guarded by frame_lock_.
    std::mutex frame_lock_;
    std::condition_variable frame_ready_;   // to the conversion thread
    std::condition_variable buffer_freed_;  // to the GUI thread
    std::condition_variable all_arrived_;   // to the GUI thread in stop
    hand_over_buffer hand_over_[2];
    int pending_order_[2] = {-1, -1};  // the hand-over buffers of the frames to convert, oldest first
    int pending_count_ = 0;
    frame_tag pending_tags_[2];
    bool taken_any_ = false;  // a frame was ever taken
    int reading_ = -1;        // the hand-over buffer of the frame in hand (being converted)
    int frame_width_ = 0;
    int frame_height_ = 0;
    bool quit_ = false;
    std::uint64_t session_ = 0;  // the recording frames are fed for
    int on_their_way_ = 0;       // frames of session_ taken and not yet written or lost

    // Conversion thread to muxing thread, guarded by converted_lock_: a
    // ring of converted_count_ frames from converted_first_. The conversion
    // thread fills the slot after the last one while it is free (its index
    // stays the same while the muxing thread takes frames).
    std::mutex converted_lock_;
    std::condition_variable converted_changed_;
    std::vector<std::uint8_t> converted_[converted_slots];
    frame_tag converted_tags_[converted_slots];
    int converted_first_ = 0;
    int converted_count_ = 0;
    bool converted_quit_ = false;

    // Guarded by writer_lock_.
    std::mutex writer_lock_;
    avi_file_writer writer_;
    std::uint64_t writer_session_ = 0;  // the recording the open file belongs to

    std::atomic<bool> write_failed_{false};
    std::atomic<int> lost_frames_{0};
    std::atomic<int> written_frames_{0};
    std::thread converter_;
    std::thread muxer_;
};
