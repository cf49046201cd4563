// CMemAllocator: the buffers of one connection in memory of its own. A
// streaming thread waits in GetBuffer while every buffer is downstream;
// Decommit wakes it.
// Threads: the host's threads set and commit; the streaming thread gets and
// releases buffers.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "cmediasample.h"

class CMemAllocator : public IMemAllocator {
public:
    HRESULT SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
    HRESULT Commit() override;
    HRESULT Decommit() override;
    HRESULT GetBuffer(IMediaSample** sample) override;
    void ReleaseBuffer(IMediaSample* sample) override;

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    ALLOCATOR_PROPERTIES properties_{};
    bool committed_ = false;
    std::vector<std::vector<std::uint8_t>> memory_;
    std::vector<std::unique_ptr<CMediaSample>> samples_;
    std::vector<CMediaSample*> free_;
};
