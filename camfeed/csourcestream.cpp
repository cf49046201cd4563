/*
 * Runs the loop that moves samples from the allocator through FillBuffer to the connected pin.
 * Active commits the allocator and starts the thread; Inactive undoes both.
 */
#include "csourcestream.h"

#include "cautolock.h"
#include "csource.h"

namespace {
constexpr long source_stream_error_abort = 3;
}

// The filter must not be null, and the pin must come from new because the filter takes ownership
// of it.
CSourceStream::CSourceStream(const char* object_name, HRESULT* result, CSource* filter, const char* pin_name)
    : CBasePin(object_name, filter, filter->pStateLock(), result, pin_name) {
    filter->AddPin(this);
}

// The derived part is already gone here, so a class whose FillBuffer uses its own members must
// call Inactive in its own destructor first.
CSourceStream::~CSourceStream() { Inactive(); }

HRESULT CSourceStream::Active() {
    CAutoLock hold(m_pLock);
    if (!IsConnected()) return S_OK;
    // Stays true after the loop has ended by itself, so a new start needs Inactive first.
    if (thread_.joinable()) return S_OK;
    if (const HRESULT committed = m_pAllocator->Commit(); !kvn_succeeded(committed)) return committed;
    stop_ = false;
    thread_ = std::thread([this] { ThreadProc(); });
    return S_OK;
}

HRESULT CSourceStream::Inactive() {
    stop_ = true;
    // Wakes a thread waiting in GetBuffer; without this the join could block forever.
    if (m_pAllocator) m_pAllocator->Decommit();
    if (thread_.joinable()) thread_.join();
    return S_OK;
}

void CSourceStream::ThreadProc() {
    if (OnThreadCreate() != S_OK) return;
    OnThreadStartPlay();
    DoBufferProcessingLoop();
    OnThreadDestroy();
}

HRESULT CSourceStream::DoBufferProcessingLoop() {
    while (!stop_) {
        IMediaSample* sample = nullptr;
        if (m_pAllocator->GetBuffer(&sample) != S_OK) return S_OK;
        const HRESULT filled = FillBuffer(sample);
        if (filled == S_OK) {
            const HRESULT delivered = m_Connected->Receive(sample);
            m_pAllocator->ReleaseBuffer(sample);
            // A refusal downstream ends the loop without an event or an end of stream.
            if (delivered != S_OK) return S_OK;
        } else {
            m_pAllocator->ReleaseBuffer(sample);
            m_Connected->EndOfStream();
            // S_FALSE is a stream that ended on purpose.
            if (filled != S_FALSE) m_pFilter->NotifyEvent(source_stream_error_abort, filled);
            return filled;
        }
    }
    return S_OK;
}
