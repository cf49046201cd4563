// Camera filter tests: a fresh home (the camera settings of the user's
// registry configuration) and machine folder, the camera's frame block
// removed before and after, and a stand-in for the host's downstream pin.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cmediasample.h"
#include "kvn_com_interfaces.h"
#include "kvn_guid.h"
#include "platform/kvn_registry_config.h"
#include "platform/kvn_shared_frame_buffer.h"
#include "support/kvn_test_env.h"

namespace kvn_camfeed_test {

class camfeed_test : public ::testing::Test {
protected:
    void SetUp() override {
        const char* previous = std::getenv("KVN_MACHINE_CONFIG_DIR");
        if (previous) saved_machine_ = previous;
        setenv("KVN_MACHINE_CONFIG_DIR", (home_.root() / "etc").c_str(), 1);
        // A camera block of the test's own, which the camfeed programs it
        // starts use too.
        setenv(SharedFrameBuffer::camera_name_variable, block_name().c_str(), 1);
        SharedFrameBuffer::Remove(block_name());
    }
    void TearDown() override {
        SharedFrameBuffer::Remove(block_name());
        unsetenv(SharedFrameBuffer::camera_name_variable);
        if (saved_machine_) {
            setenv("KVN_MACHINE_CONFIG_DIR", saved_machine_->c_str(), 1);
        } else {
            unsetenv("KVN_MACHINE_CONFIG_DIR");
        }
    }
    // Writes the user's camera settings.
    void store_settings(const std::string& lines) {
        kvn_test::write_file(kvn_registry_config::user_file(), "[media/virtual]\n" + lines);
    }
    std::string user_settings() const { return kvn_test::read_file(kvn_registry_config::user_file()); }
    // Named after the test process (SetUp names it first, so forked
    // children keep the parent's name).
    static const std::string& block_name() {
        static const std::string name = "kvn_test_camfeed_" + std::to_string(getpid());
        return name;
    }

    kvn_test::temp_home home_;

private:
    std::optional<std::string> saved_machine_;
};

// The host's pin: takes any type, keeps the times of each sample and
// refuses samples after `take` of them.
class recording_input : public IMemInputPin {
public:
    HRESULT ReceiveConnection(const CMediaType& type) override {
        agreed = type;
        return S_OK;
    }
    void GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override { properties->cbAlign = 4; }
    HRESULT Receive(IMediaSample* sample) override {
        REFERENCE_TIME start = 0;
        REFERENCE_TIME stop = 0;
        sample->GetTime(&start, &stop);
        std::uint8_t* buffer = nullptr;
        sample->GetPointer(&buffer);
        std::lock_guard hold(mutex);
        times.emplace_back(start, stop);
        first_bytes.push_back(buffer ? buffer[0] : 0);
        changed.notify_all();
        return static_cast<int>(times.size()) >= take ? S_FALSE : S_OK;
    }
    HRESULT EndOfStream() override {
        std::lock_guard hold(mutex);
        ended = true;
        changed.notify_all();
        return S_OK;
    }
    // Waits until samples arrived or the stream ended.
    bool wait_for(std::size_t samples) {
        std::unique_lock hold(mutex);
        return changed.wait_for(hold, std::chrono::seconds(10), [&] { return times.size() >= samples || ended; });
    }

    int take = 2;
    std::optional<CMediaType> agreed;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<REFERENCE_TIME, REFERENCE_TIME>> times;
    std::vector<std::uint8_t> first_bytes;
    bool ended = false;
};

// An allocator that records what it is asked and grants what the test says.
class fake_allocator : public IMemAllocator {
public:
    HRESULT SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override {
        asked = *request;
        *actual = *request;
        if (granted_size) actual->cbBuffer = *granted_size;
        return answer;
    }
    HRESULT Commit() override { return S_OK; }
    HRESULT Decommit() override { return S_OK; }
    HRESULT GetBuffer(IMediaSample**) override { return E_FAIL; }
    void ReleaseBuffer(IMediaSample*) override {}

    HRESULT answer = S_OK;
    std::optional<std::int32_t> granted_size;
    std::optional<ALLOCATOR_PROPERTIES> asked;
};

}  // namespace kvn_camfeed_test
