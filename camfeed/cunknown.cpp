/*
 * Counts references and answers lookups, either for the object itself or through its outer object.
 * The public calls follow owner_; the non-delegating ones act on this object alone.
 */
#include "cunknown.h"

namespace {
std::atomic<int> unknown_live_objects{0};
}

// The object is its own owner when no outer is given. Its count starts at 0, so the creator must
// take the first reference.
CUnknown::CUnknown(const char*, CUnknown* outer) : owner_(outer ? outer : this) { ++unknown_live_objects; }

CUnknown::~CUnknown() { --unknown_live_objects; }

HRESULT CUnknown::NonDelegatingQueryInterface(const GUID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown) return E_NOINTERFACE;
    *out = this;
    NonDelegatingAddRef();
    return S_OK;
}

std::uint32_t CUnknown::NonDelegatingAddRef() { return ++references_; }

std::uint32_t CUnknown::NonDelegatingRelease() {
    // The local copy is needed because the object may be gone when the count is returned.
    const std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
}

// An outer object must hold this one through the non-delegating calls, since these would lead back
// to itself.
HRESULT CUnknown::QueryInterface(const GUID& iid, void** out) {
    return owner_ == this ? NonDelegatingQueryInterface(iid, out) : owner_->QueryInterface(iid, out);
}

std::uint32_t CUnknown::AddRef() { return owner_ == this ? NonDelegatingAddRef() : owner_->AddRef(); }

std::uint32_t CUnknown::Release() { return owner_ == this ? NonDelegatingRelease() : owner_->Release(); }

int CUnknown::ObjectCount() { return unknown_live_objects.load(); }
