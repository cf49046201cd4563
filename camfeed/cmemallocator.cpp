/*
 * Lends a fixed set of samples to a streaming thread and takes them back. SetProperties must come
 * before Commit, which builds the samples; GetBuffer and ReleaseBuffer then move them out of and
 * into free_. One mutex guards all of this state.
 */
#include "cmemallocator.h"

#include <algorithm>

HRESULT CMemAllocator::SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
    if (!request || !actual) return E_POINTER;
    if (request->cBuffers <= 0 || request->cbBuffer <= 0) return E_INVALIDARG;
    std::lock_guard hold(mutex_);
    if (committed_) return E_UNEXPECTED;
    properties_ = *request;
    properties_.cbAlign = std::max(1, request->cbAlign);
    *actual = properties_;
    return S_OK;
}

HRESULT CMemAllocator::Commit() {
    std::lock_guard hold(mutex_);
    if (properties_.cBuffers <= 0) return E_UNEXPECTED;
    // Rebuilding now would destroy samples that are still lent out.
    if (committed_) return S_OK;
    memory_.assign(static_cast<std::size_t>(properties_.cBuffers),
                   std::vector<std::uint8_t>(static_cast<std::size_t>(properties_.cbBuffer), 0));
    samples_.clear();
    free_.clear();
    // The blocks have reached their final places, so the pointers the samples take stay valid.
    for (auto& block : memory_) {
        samples_.push_back(std::make_unique<CMediaSample>(block.data(), properties_.cbBuffer));
        free_.push_back(samples_.back().get());
    }
    committed_ = true;
    return S_OK;
}

// Keeps the memory, so a sample still downstream stays usable until the next Commit.
HRESULT CMemAllocator::Decommit() {
    {
        std::lock_guard hold(mutex_);
        committed_ = false;
    }
    freed_.notify_all();
    return S_OK;
}

HRESULT CMemAllocator::GetBuffer(IMediaSample** sample) {
    if (!sample) return E_POINTER;
    *sample = nullptr;
    std::unique_lock hold(mutex_);
    freed_.wait(hold, [this] { return !committed_ || !free_.empty(); });
    // The wait ends for either reason, so the state is tested before free_ is used.
    if (!committed_) return VFW_E_NOT_COMMITTED;
    *sample = free_.back();
    free_.pop_back();
    return S_OK;
}

void CMemAllocator::ReleaseBuffer(IMediaSample* sample) {
    {
        std::lock_guard hold(mutex_);
        for (const auto& owned : samples_) {
            // A pointer that is not one of the current samples is ignored.
            if (owned.get() == sample) free_.push_back(owned.get());
        }
    }
    freed_.notify_all();
}
