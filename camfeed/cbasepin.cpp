/*
 * Connects an output pin to a receiver in three steps: agree on a media type, choose an allocator,
 * let the derived pin size the buffers. Connect and Disconnect hold the filter's lock throughout.
 */
#include "cbasepin.h"

#include "cautolock.h"
#include "csource.h"

CBasePin::CBasePin(const char* object_name, CSource* filter, CCritSec* lock, HRESULT* result, const char* pin_name)
    : CUnknown(object_name, filter), m_pFilter(filter), m_pLock(lock), name_(pin_name ? pin_name : "") {
    if (result) *result = S_OK;
}

HRESULT CBasePin::SetMediaType(const CMediaType* type) {
    if (!type) return E_POINTER;
    m_mt = *type;
    return S_OK;
}

HRESULT CBasePin::AgreeMediaType(IMemInputPin* receiver) {
    // Ends when GetMediaType returns something other than S_OK, so an override must run out of
    // positions. The pin checks a type before the receiver sees it.
    for (int position = 0;; ++position) {
        CMediaType offered;
        if (GetMediaType(position, &offered) != S_OK) return E_FAIL;
        if (CheckMediaType(&offered) == S_OK && receiver->ReceiveConnection(offered) == S_OK)
            return SetMediaType(&offered);
    }
}

HRESULT CBasePin::Connect(IMemInputPin* receiver, IMemAllocator* allocator) {
    CAutoLock hold(m_pLock);
    if (!receiver) return E_POINTER;
    if (m_Connected) return VFW_E_ALREADY_CONNECTED;
    if (const HRESULT agreed = AgreeMediaType(receiver); agreed != S_OK) return agreed;
    if (!allocator) {
        own_allocator_ = std::make_unique<CMemAllocator>();
        allocator = own_allocator_.get();
    }
    // Zeroed first, so whatever the receiver leaves unset reaches DecideBufferSize as 0.
    ALLOCATOR_PROPERTIES request{};
    receiver->GetAllocatorRequirements(&request);
    if (const HRESULT sized = DecideBufferSize(allocator, &request); !kvn_succeeded(sized)) return sized;
    // Set last, so a failure above leaves the pin unconnected and Connect can be tried again.
    m_Connected = receiver;
    m_pAllocator = allocator;
    return S_OK;
}

HRESULT CBasePin::Disconnect() {
    CAutoLock hold(m_pLock);
    if (!m_Connected) return S_FALSE;
    m_Connected = nullptr;
    m_pAllocator = nullptr;
    return S_OK;
}
