/*
 * Owns the pins and starts or stops their streaming threads under the state lock. Events from
 * those threads go through a separate mutex.
 */
#include "csource.h"

#include "cautolock.h"
#include "csourcestream.h"

CSource::CSource(const char* object_name, CUnknown* outer, const GUID& class_id)
    : CUnknown(object_name, outer), class_id_(class_id) {}

CSource::~CSource() {
    // Threads stop before the pins they run in go.
    for (auto& pin : pins_) pin->Inactive();
}

void CSource::AddPin(CSourceStream* pin) { pins_.emplace_back(pin); }

CSourceStream* CSource::GetPin(int index) const {
    return index >= 0 && index < GetPinCount() ? pins_[static_cast<std::size_t>(index)].get() : nullptr;
}

// An unconnected pin answers S_OK from Active and so does not prevent the run.
HRESULT CSource::Run() {
    CAutoLock hold(&m_cStateLock);
    for (auto& pin : pins_) {
        if (const HRESULT started = pin->Active(); !kvn_succeeded(started)) return started;
    }
    running_ = true;
    return S_OK;
}

HRESULT CSource::Stop() {
    CAutoLock hold(&m_cStateLock);
    for (auto& pin : pins_) pin->Inactive();
    running_ = false;
    return S_OK;
}

// Must not take the state lock: Stop holds it while joining the thread that may be calling here.
// Only the latest event is kept.
void CSource::NotifyEvent(long code, HRESULT parameter) {
    std::lock_guard hold(event_mutex_);
    last_event_ = std::make_pair(code, parameter);
}

std::optional<std::pair<long, HRESULT>> CSource::LastEvent() {
    std::lock_guard hold(event_mutex_);
    return last_event_;
}
