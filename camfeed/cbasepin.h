// CBasePin: an output pin: its agreed media type, the downstream pin it is
// connected to and the allocator of that connection. Connecting offers the
// pin's types in order, agrees on the first both sides accept and then lets
// the pin size the buffers. The pin's references are its filter's.
// Threads: the host's threads connect and disconnect under the filter's lock.
#pragma once
#include <memory>
#include <string>

#include "ccritsec.h"
#include "cmemallocator.h"
#include "cunknown.h"

class CSource;

class CBasePin : public CUnknown {
public:
    CBasePin(const char* object_name, CSource* filter, CCritSec* lock, HRESULT* result, const char* pin_name);

    virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
    virtual HRESULT SetMediaType(const CMediaType* type);
    virtual HRESULT GetMediaType(int position, CMediaType* type) = 0;
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;

    // allocator null: the pin's own memory allocator.
    HRESULT Connect(IMemInputPin* receiver, IMemAllocator* allocator = nullptr);
    HRESULT Disconnect();
    bool IsConnected() const { return m_Connected != nullptr; }
    const CMediaType& CurrentMediaType() const { return m_mt; }
    const std::string& Name() const { return name_; }

protected:
    CMediaType m_mt;
    CSource* m_pFilter;
    CCritSec* m_pLock;
    IMemInputPin* m_Connected = nullptr;
    IMemAllocator* m_pAllocator = nullptr;

private:
    HRESULT AgreeMediaType(IMemInputPin* receiver);

    std::string name_;
    std::unique_ptr<CMemAllocator> own_allocator_;
};
