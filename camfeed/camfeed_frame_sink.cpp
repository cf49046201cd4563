/*
 * Receives the camera's samples on the streaming thread, holds each back until its time and passes
 * it to the writer. ReceiveConnection must come first, as it stores the frame size that Receive
 * gives the writer. The mutex guards the flags and the count shared with the main thread, and one
 * condition variable serves both the paced wait and wait_finished.
 */
#include "camfeed_frame_sink.h"

#include <cstring>

camfeed_frame_sink::camfeed_frame_sink(camfeed_frame_writer& writer, std::int64_t frames)
    : writer_(writer), frames_(frames) {}

HRESULT camfeed_frame_sink::ReceiveConnection(const CMediaType& type) {
    if (type.majortype != MEDIATYPE_Video || type.subtype != MEDIASUBTYPE_RGB32 ||
        type.formattype != FORMAT_VideoInfo || type.FormatLength() < sizeof(VIDEOINFOHEADER))
        return E_INVALIDARG;
    // Copied out because the format is a plain byte block; the length check above keeps the copy
    // inside it.
    VIDEOINFOHEADER info{};
    std::memcpy(&info, type.Format(), sizeof info);
    // A negative height would mean top-down rows, while the writers are promised bottom-up ones.
    if (info.bmiHeader.biWidth <= 0 || info.bmiHeader.biHeight <= 0) return E_INVALIDARG;
    width_ = info.bmiHeader.biWidth;
    height_ = info.bmiHeader.biHeight;
    return S_OK;
}

void camfeed_frame_sink::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) {
    properties->cBuffers = 1;
    properties->cbAlign = 1;
}

HRESULT camfeed_frame_sink::Receive(IMediaSample* sample) {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    sample->GetTime(&start, &stop);
    {
        std::unique_lock hold(mutex_);
        const auto now = std::chrono::steady_clock::now();
        // Sample times count 100 ns units. If the first sample carries 5,000,000 (0.5 s), start_
        // is set 0.5 s back and it passes at once; one carrying 5,400,000 then waits until 40 ms
        // after the first.
        if (!start_) start_ = now - std::chrono::nanoseconds(start * 100);
        // Paced by the sample's time.
        changed_.wait_until(hold, *start_ + std::chrono::nanoseconds(start * 100), [this] { return stop_; });
        if (stop_) return S_FALSE;
    }
    std::uint8_t* buffer = nullptr;
    sample->GetPointer(&buffer);
    // Written without the mutex, so a slow output doesn't block request_stop or wait_finished.
    const bool written = buffer && writer_.write(buffer, static_cast<std::size_t>(sample->GetSize()), width_, height_);
    std::lock_guard hold(mutex_);
    if (!written) {
        failed_ = true;
        finish();
        return S_FALSE;
    }
    ++written_;
    if (frames_ > 0 && written_ >= frames_) {
        finish();
        return S_FALSE;
    }
    return S_OK;
}

HRESULT camfeed_frame_sink::EndOfStream() {
    std::lock_guard hold(mutex_);
    ended_ = true;
    finish();
    return S_OK;
}

void camfeed_frame_sink::finish() {
    finished_ = true;
    changed_.notify_all();
}

void camfeed_frame_sink::request_stop() {
    std::lock_guard hold(mutex_);
    stop_ = true;
    finish();
}

bool camfeed_frame_sink::wait_finished(std::chrono::milliseconds wait) {
    std::unique_lock hold(mutex_);
    return changed_.wait_for(hold, wait, [this] { return finished_; });
}

bool camfeed_frame_sink::stream_ended() const {
    std::lock_guard hold(mutex_);
    return ended_;
}

bool camfeed_frame_sink::writer_failed() const {
    std::lock_guard hold(mutex_);
    return failed_;
}

std::int64_t camfeed_frame_sink::frames_written() const {
    std::lock_guard hold(mutex_);
    return written_;
}
