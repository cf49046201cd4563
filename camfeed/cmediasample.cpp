/*
 * Keeps the stamps of one sample next to a buffer it does not own. Stream time and media time are
 * separate and each may be absent.
 */
#include "cmediasample.h"

HRESULT CMediaSample::GetPointer(std::uint8_t** buffer) {
    if (!buffer) return E_POINTER;
    *buffer = buffer_;
    return buffer_ ? S_OK : E_FAIL;
}

// A start without a stop has no meaning here, so one null pointer clears both.
HRESULT CMediaSample::SetTime(const REFERENCE_TIME* start, const REFERENCE_TIME* stop) {
    if (!start || !stop) {
        time_.reset();
    } else {
        time_ = std::make_pair(*start, *stop);
    }
    return S_OK;
}

HRESULT CMediaSample::SetMediaTime(const std::int64_t* start, const std::int64_t* stop) {
    if (!start || !stop) {
        media_time_.reset();
    } else {
        media_time_ = std::make_pair(*start, *stop);
    }
    return S_OK;
}

HRESULT CMediaSample::SetSyncPoint(bool sync_point) {
    sync_point_ = sync_point;
    return S_OK;
}

HRESULT CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
    if (!start || !stop) return E_POINTER;
    // An unstamped sample leaves the caller's variables untouched.
    if (!time_) return E_FAIL;
    *start = time_->first;
    *stop = time_->second;
    return S_OK;
}
