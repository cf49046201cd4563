/*
 * Checks the connecting video type, keeps its frame size and passes arriving pixel buffers to a
 * receiver. A connection goes through accepts() and on_connected(), which set the width and height
 * against which render_locked() later measures each sample. receive() then decides by the filter's
 * state whether a buffer is rendered. Size, receiver and frame count share one recursive lock.
 */
#include "dsmemoryrenderer.h"

#include <cstdlib>
#include <exception>

#include <wx/log.h>

using namespace kvn_dshow;

namespace {
constexpr HRESULT renderer_unexpected = static_cast<HRESULT>(0x8000ffffu);
}

DSMemoryRenderer::DSMemoryRenderer() { add_pin(PINDIR_INPUT, L"In"); }

DSMemoryRenderer::~DSMemoryRenderer() = default;

// The order decides the answer when several fields are wrong: a type with neither a video header
// nor the video major type gets E_INVALIDARG, not E_FAIL.
HRESULT DSMemoryRenderer::CheckMediaType(const AM_MEDIA_TYPE* type) const {
    std::lock_guard hold(lock);
    if (!type) return E_POINTER;
    if (type->formattype != FORMAT_VideoInfo) return E_INVALIDARG;
    if (type->majortype != MEDIATYPE_Video) return E_FAIL;
    try {
        if (type->subtype != MEDIASUBTYPE_RGB32) return DDERR_INVALIDPIXELFORMAT;
    } catch (const std::exception&) {
        wxLogDebug(
            "DSMemoryRenderer::CheckMediaType: Failed to check media type in the renderer. Unhandled exception "
            "hr=0x%x",
            static_cast<unsigned>(renderer_unexpected));
        return E_FAIL;
    }
    return S_OK;
}

HRESULT DSMemoryRenderer::SetMediaType(const AM_MEDIA_TYPE* type) {
    std::lock_guard hold(lock);
    VIDEOINFOHEADER header;
    if (!type || !type->video_info(header)) {
        wxLogDebug("Failed to set media type in the renderer. Unhandled exception hr=0x%x",
                   static_cast<unsigned>(renderer_unexpected));
        return S_OK;
    }
    width = header.bmiHeader.biWidth;
    // A bitmap header gives a negative height for rows stored top down, so -480 becomes 480. The
    // receiver is not told the row order.
    height = std::abs(header.bmiHeader.biHeight);
    return S_OK;
}

HRESULT DSMemoryRenderer::render_locked(IMediaSample* sample) {
    const std::uint8_t* pixels = nullptr;
    const HRESULT pointer_result = sample->GetPointer(&pixels);
    if (!receiver) return pointer_result;
    // The cast comes first so that the whole product is computed in 64 bits: 1920 x 1080 gives
    // 8294400. Before a size is set the product is 0, and the test below drops the sample.
    const std::int64_t bytes = static_cast<std::int64_t>(width) * height * 4;
    // A sample shorter than the negotiated frame is not handed over: the
    // receiver would read past its end.
    if (pointer_result != S_OK || !pixels || bytes <= 0 || sample->GetActualDataLength() < bytes) return S_OK;
    try {
        receiver->OnFrame(pixels, bytes, frames_drawn, false);
    } catch (const std::exception& e) {
        wxLogDebug("dsmemoryrenderer: render failed/ %s", e.what());
    }
    // Counted after the call, so the first frame carries number 0. A frame whose receiver threw a
    // std::exception counts too.
    ++frames_drawn;
    return S_OK;
}

HRESULT DSMemoryRenderer::DoRenderSample(IMediaSample* sample) {
    std::lock_guard hold(lock);
    if (!sample) return E_POINTER;
    return render_locked(sample);
}

void DSMemoryRenderer::OnReceiveFirstSample(IMediaSample* sample) { DoRenderSample(sample); }

// Waits for an OnFrame running on another thread, so after the return the previous receiver gets
// no more calls from there.
void DSMemoryRenderer::set_receiver(DSMemoryReceiver* new_receiver) {
    std::lock_guard hold(lock);
    receiver = new_receiver;
}

int DSMemoryRenderer::get_width() const {
    std::lock_guard hold(lock);
    return width;
}

int DSMemoryRenderer::get_height() const {
    std::lock_guard hold(lock);
    return height;
}

std::int32_t DSMemoryRenderer::get_frames_drawn() const {
    std::lock_guard hold(lock);
    return frames_drawn;
}

bool DSMemoryRenderer::accepts(const IPin& pin, const AM_MEDIA_TYPE& type) const {
    return pin.QueryDirection() == PINDIR_INPUT && CheckMediaType(&type) == S_OK;
}

void DSMemoryRenderer::on_connected(IPin&, const AM_MEDIA_TYPE& type) { SetMediaType(&type); }

HRESULT DSMemoryRenderer::Pause() {
    std::lock_guard hold(lock);
    // Lets one more sample through: the next one that receive() sees in the paused state.
    first_sample_taken = false;
    return IBaseFilter::Pause();
}

void DSMemoryRenderer::receive(const IPin&, const std::uint8_t* data, std::size_t length, REFERENCE_TIME) {
    IMediaSample sample(data, length);
    if (GetState() == State_Running) {
        DoRenderSample(&sample);
        return;
    }
    std::lock_guard hold(lock);
    if (GetState() != State_Paused || first_sample_taken) return;
    first_sample_taken = true;
    // DoRenderSample() takes the lock again on this thread, which is why the mutex must be
    // recursive.
    OnReceiveFirstSample(&sample);
}
