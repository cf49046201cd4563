/*
 * Builds the camera filter around a single pin and sends the pin's interfaces to it. The pin
 * registers itself while being constructed, and Stream finds it again at index 0 for the interface
 * lookup.
 */
#include "ckvn_vidcamfeed.h"

#include <new>

#include "cautolock.h"
#include "ckvn_stream.h"

Ckvn_VidCamfeed::Ckvn_VidCamfeed(CUnknown* outer, HRESULT* result) : CSource(nullptr, outer, CLSID_Camfeed) {
    CAutoLock hold(&m_cStateLock);
    // The pin hands itself to the filter.
    new (std::nothrow) Ckvn_Stream(result, this, pin_name);
}

CUnknown* Ckvn_VidCamfeed::CreateInstance(CUnknown* outer, HRESULT* result) {
    auto* filter = new (std::nothrow) Ckvn_VidCamfeed(outer, result);
    if (!filter && result) *result = E_OUTOFMEMORY;
    return filter;
}

// The cast is valid because the constructor adds a Ckvn_Stream as the first pin. Without a pin the
// result is null, which the lookup below tests.
Ckvn_Stream* Ckvn_VidCamfeed::Stream() const { return static_cast<Ckvn_Stream*>(GetPin(0)); }

HRESULT Ckvn_VidCamfeed::NonDelegatingQueryInterface(const GUID& iid, void** out) {
    if ((iid == IID_IAMStreamConfig || iid == IID_IKsPropertySet) && Stream())
        return Stream()->NonDelegatingQueryInterface(iid, out);
    if (iid == IID_IBaseFilter) {
        if (!out) return E_POINTER;
        *out = this;
        NonDelegatingAddRef();
        return S_OK;
    }
    return CSource::NonDelegatingQueryInterface(iid, out);
}
