// CSourceStream: a source pin with its streaming thread. While the filter
// runs, the thread takes a buffer, lets FillBuffer fill it and delivers it
// downstream, until it is stopped, downstream refuses a sample, or
// FillBuffer fails; a failure ends the stream downstream and reports an
// abort to the filter.
// Threads: Active and Inactive on the host's threads (the filter's lock
// held); FillBuffer and the OnThread calls on the streaming thread, which
// Inactive joins.
#pragma once
#include <atomic>
#include <thread>

#include "cbasepin.h"

class CSourceStream : public CBasePin {
public:
    CSourceStream(const char* object_name, HRESULT* result, CSource* filter, const char* pin_name);
    ~CSourceStream() override;

    virtual HRESULT FillBuffer(IMediaSample* sample) = 0;
    virtual HRESULT OnThreadCreate() { return S_OK; }
    virtual HRESULT OnThreadDestroy() { return S_OK; }
    virtual HRESULT OnThreadStartPlay() { return S_OK; }

    // Starts the streaming thread (connected pins only).
    HRESULT Active();
    // Stops and joins the streaming thread.
    HRESULT Inactive();

private:
    void ThreadProc();
    HRESULT DoBufferProcessingLoop();

    std::thread thread_;
    std::atomic<bool> stop_{false};
};
