// camfeed_frame_sink: the downstream pin the program connects the camera pin
// to. It takes the camera's one type, hands each sample to a writer at the
// time the sample carries (counted from the first sample), and finishes
// after a given number of frames, when the writer fails, when asked to stop
// or when the stream ends.
// Threads: Receive and EndOfStream on the pin's streaming thread; the rest
// on the program's main thread.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "camfeed_frame_writer.h"
#include "kvn_com_interfaces.h"

class camfeed_frame_sink : public IMemInputPin {
public:
    // frames 0: until stopped.
    camfeed_frame_sink(camfeed_frame_writer& writer, std::int64_t frames);

    HRESULT ReceiveConnection(const CMediaType& type) override;
    void GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;

    void request_stop();
    // True once finished; waits at most wait.
    bool wait_finished(std::chrono::milliseconds wait);
    bool stream_ended() const;
    bool writer_failed() const;
    std::int64_t frames_written() const;

private:
    void finish();

    camfeed_frame_writer& writer_;
    const std::int64_t frames_;
    int width_ = 0;
    int height_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::chrono::steady_clock::time_point> start_;
    std::int64_t written_ = 0;
    bool stop_ = false;
    bool finished_ = false;
    bool ended_ = false;
    bool failed_ = false;
};
