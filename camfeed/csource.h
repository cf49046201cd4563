// CSource: a source filter: its class, its pins (which it owns) and the state
// lock that connection and state changes hold. Running starts every
// connected pin's streaming thread; stopping joins them.
// Threads: the host's threads; NotifyEvent from a streaming thread.
#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "ccritsec.h"
#include "cunknown.h"

class CSourceStream;

class CSource : public CUnknown {
public:
    static constexpr long EC_ERRORABORT = 3;

    CSource(const char* object_name, CUnknown* outer, const GUID& class_id);
    ~CSource() override;

    CCritSec* pStateLock() { return &m_cStateLock; }
    // Takes ownership of a pin (its constructor hands itself over).
    void AddPin(CSourceStream* pin);
    int GetPinCount() const { return static_cast<int>(pins_.size()); }
    CSourceStream* GetPin(int index) const;
    const GUID& ClassId() const { return class_id_; }

    HRESULT Run();
    HRESULT Stop();
    bool IsRunning() const { return running_; }

    // An event of a pin (e.g. EC_ERRORABORT with the failure).
    void NotifyEvent(long code, HRESULT parameter);
    std::optional<std::pair<long, HRESULT>> LastEvent();

protected:
    CCritSec m_cStateLock;

private:
    GUID class_id_;
    std::vector<std::unique_ptr<CSourceStream>> pins_;
    bool running_ = false;
    std::mutex event_mutex_;
    std::optional<std::pair<long, HRESULT>> last_event_;
};
