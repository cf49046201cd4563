// CUnknown: reference counting and interface lookup of a filter object. An
// aggregated object hands its counting and lookup to its outer object.
// Threads: any; the count is atomic.
#pragma once
#include <atomic>
#include <cstdint>

#include "kvn_com_codes.h"
#include "kvn_guid.h"

class CUnknown {
public:
    CUnknown(const char* object_name, CUnknown* outer);
    virtual ~CUnknown();
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

    virtual HRESULT NonDelegatingQueryInterface(const GUID& iid, void** out);
    std::uint32_t NonDelegatingAddRef();
    // Deletes the object when the count reaches 0.
    std::uint32_t NonDelegatingRelease();

    HRESULT QueryInterface(const GUID& iid, void** out);
    std::uint32_t AddRef();
    std::uint32_t Release();

    // Live objects of the library (whether it may be unloaded).
    static int ObjectCount();

protected:
    CUnknown* GetOwner() { return owner_; }

private:
    CUnknown* owner_;
    std::atomic<std::uint32_t> references_{0};
};
