// DSMemoryRenderer: a video renderer filter of the capture graph layer
// (class CLSID_DSMemoryRenderer) that accepts only uncompressed 32-bit RGB
// video with a video header and, instead of drawing, hands the pixel buffer
// of every sample it renders to a receiver: OnFrame (pixels, width x height
// x 4 bytes, the count of frames drawn before it, false). The buffer is the
// sample's own, valid only during the call. A sample that holds fewer bytes
// than the negotiated size is not handed over. A sample that arrives while
// the graph is paused is handed over at once when it is the first.
//
// CheckMediaType answers, in this order: no type E_POINTER, a format that is
// no video header E_INVALIDARG, a major type other than video E_FAIL, a
// subtype other than RGB32 0x88760091 (an invalid pixel format), else S_OK.
//
// Threads: the type checks on the connecting thread, the samples on the
// streaming thread; one lock serialises them, and the receiver runs under
// it. The receiver must outlive the renderer's streaming.
#pragma once
#include <cstdint>
#include <mutex>

#include "platform/capture/kvn_dshow_filter.h"
#include "platform/capture/kvn_dshow_media_sample.h"

class DSMemoryReceiver {
public:
    virtual ~DSMemoryReceiver() = default;
    virtual void OnFrame(const std::uint8_t* pixels, std::int64_t bytes, std::int32_t frame_number, bool flag) = 0;
};

class DSMemoryRenderer final : public kvn_dshow::IBaseFilter {
public:
    DSMemoryRenderer();
    ~DSMemoryRenderer() override;

    HRESULT CheckMediaType(const kvn_dshow::AM_MEDIA_TYPE* type) const;
    HRESULT SetMediaType(const kvn_dshow::AM_MEDIA_TYPE* type);
    HRESULT DoRenderSample(kvn_dshow::IMediaSample* sample);
    void OnReceiveFirstSample(kvn_dshow::IMediaSample* sample);

    // The receiver (null: none, as after construction).
    void set_receiver(DSMemoryReceiver* receiver);
    int get_width() const;
    int get_height() const;
    // The count of frames drawn.
    std::int32_t get_frames_drawn() const;

    // The filter's input pin.
    bool accepts(const kvn_dshow::IPin& pin, const kvn_dshow::AM_MEDIA_TYPE& type) const override;
    void on_connected(kvn_dshow::IPin& pin, const kvn_dshow::AM_MEDIA_TYPE& type) override;
    void receive(const kvn_dshow::IPin& pin, const std::uint8_t* data, std::size_t length,
                 kvn_dshow::REFERENCE_TIME time) override;
    HRESULT Pause() override;

private:
    HRESULT render_locked(kvn_dshow::IMediaSample* sample);

    DSMemoryReceiver* receiver = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    mutable std::recursive_mutex lock;
    std::int32_t frames_drawn = 0;
    bool first_sample_taken = false;
};
