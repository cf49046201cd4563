// A MIDI port for tests: devices as the test lists them, inputs that hand
// out scripted events (or read errors) and outputs that record what they
// are sent and answer with a chosen code. Streams stay observable after
// the receiver closed them.
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/kvn_midi_port.h"

namespace kvn_midi_test {

// One scripted read: an event, or a read error when error is negative.
struct scripted_read {
    kvn_midi_short_event event;
    int error = 0;
};

struct fake_input_state {
    std::mutex lock;
    std::deque<scripted_read> reads;
    std::uint32_t filter = 0;
    int poll_error = 0;  // answered by poll while no read waits
    bool closed = false;
    int reads_taken = 0;

    void push(std::uint32_t message, std::int32_t timestamp = 0) {
        std::lock_guard guard(lock);
        reads.push_back({{message, timestamp}, 0});
    }
    void push_error(int code) {
        std::lock_guard guard(lock);
        reads.push_back({{}, code});
    }
    bool drained() {
        std::lock_guard guard(lock);
        return reads.empty();
    }
};

struct fake_output_state {
    std::mutex lock;
    std::vector<std::uint32_t> written;
    int result = 0;
    bool closed = false;
};

class fake_midi_port : public kvn_midi_port {
public:
    // nullopt: a device without information.
    std::vector<std::optional<kvn_midi_device>> devices;
    bool initialize_result = true;
    std::vector<int> refused;  // indices that do not open
    std::map<int, std::shared_ptr<fake_input_state>> inputs;
    std::map<int, std::shared_ptr<fake_output_state>> outputs;
    int initialized = 0;
    int terminated = 0;

    bool initialize() override {
        ++initialized;
        return initialize_result;
    }
    void terminate() override { ++terminated; }
    int count_devices() override { return static_cast<int>(devices.size()); }
    std::optional<kvn_midi_device> device(int index) override { return devices.at(index); }

    std::unique_ptr<input> open_input(int index, int /*buffer_size*/) override {
        if (is_refused(index)) return nullptr;
        auto& state = inputs[index];
        if (!state) state = std::make_shared<fake_input_state>();
        return std::make_unique<fake_input>(state);
    }
    std::unique_ptr<output> open_output(int index, int /*buffer_size*/) override {
        if (is_refused(index)) return nullptr;
        auto& state = outputs[index];
        if (!state) state = std::make_shared<fake_output_state>();
        return std::make_unique<fake_output>(state);
    }

    // The input state of device index, made before the receiver opens it.
    fake_input_state& input_of(int index) {
        auto& state = inputs[index];
        if (!state) state = std::make_shared<fake_input_state>();
        return *state;
    }

private:
    bool is_refused(int index) const {
        for (int refused_index : refused)
            if (refused_index == index) return true;
        return false;
    }

    class fake_input : public input {
    public:
        explicit fake_input(std::shared_ptr<fake_input_state> state) : state_(std::move(state)) {}
        ~fake_input() override {
            std::lock_guard guard(state_->lock);
            state_->closed = true;
        }
        void set_filter(std::uint32_t mask) override {
            std::lock_guard guard(state_->lock);
            state_->filter = mask;
        }
        int poll() override {
            std::lock_guard guard(state_->lock);
            if (!state_->reads.empty()) return 1;
            return state_->poll_error;
        }
        int read(kvn_midi_short_event& event) override {
            std::lock_guard guard(state_->lock);
            if (state_->reads.empty()) return 0;
            const scripted_read next = state_->reads.front();
            state_->reads.pop_front();
            ++state_->reads_taken;
            if (next.error < 0) return next.error;
            event = next.event;
            return 1;
        }

    private:
        std::shared_ptr<fake_input_state> state_;
    };

    class fake_output : public output {
    public:
        explicit fake_output(std::shared_ptr<fake_output_state> state) : state_(std::move(state)) {}
        ~fake_output() override {
            std::lock_guard guard(state_->lock);
            state_->closed = true;
        }
        int write_short(std::uint32_t message) override {
            std::lock_guard guard(state_->lock);
            state_->written.push_back(message);
            return state_->result;
        }

    private:
        std::shared_ptr<fake_output_state> state_;
    };
};

}  // namespace kvn_midi_test
