// MIDI input to the value a mapping line applies: per 60 Hz frame, 17
// controller changes on 17 controllers (1000 messages a second) and 2
// quarter frames (120 a second) arrive on a scripted port; the time from
// their arrival to the frame pass that applied every one of them is the
// iteration time (goal: within one frame, 16.7 ms).
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/config/kvn_config.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_io_services.h"
#include "io/kvn_iomidi.h"
#include "io/kvn_midi_targets.h"
#include "io/kvn_null_io_script_engine.h"
#include "kvn_bench_io_main.h"
#include "widgets/kvn_app_context.h"

namespace {

constexpr int controllers_per_frame = 17;
constexpr int quarter_frames_per_frame = 2;

// Filled by the benchmark loop and drained through scripted_input while that loop waits, so both
// sides take the lock for every access.
struct scripted_input_queue {
    std::mutex lock;
    std::deque<std::uint32_t> messages;
};

class scripted_input : public kvn_midi_port::input {
public:
    // Keeps a reference to the port's queue, so the port must outlive each input it opened.
    explicit scripted_input(scripted_input_queue& queue) : queue_(queue) {}
    void set_filter(std::uint32_t) override {}
    // The lock is released on return, so the answer is only a hint; read checks for an empty queue
    // again under its own lock.
    int poll() override {
        std::lock_guard guard(queue_.lock);
        return queue_.messages.empty() ? 0 : 1;
    }
    // Hands out the oldest message and returns 1, or returns 0 on an empty queue and leaves the
    // event untouched. Only the message field is set.
    int read(kvn_midi_short_event& event) override {
        std::lock_guard guard(queue_.lock);
        if (queue_.messages.empty()) return 0;
        event.message = queue_.messages.front();
        queue_.messages.pop_front();
        return 1;
    }

private:
    scripted_input_queue& queue_;
};

class scripted_port : public kvn_midi_port {
public:
    bool initialize() override { return true; }
    void terminate() override {}
    int count_devices() override { return 1; }
    // The name must equal the one bench_rig lists as an active device.
    std::optional<kvn_midi_device> device(int) override { return kvn_midi_device{"Bench", true, false}; }
    std::unique_ptr<input> open_input(int, int) override { return std::make_unique<scripted_input>(queue); }
    std::unique_ptr<output> open_output(int, int) override { return nullptr; }
    scripted_input_queue queue;
};

class counting_services : public kvn_io_services {
public:
    // The benchmark waits on this count to learn that the controller changes have come through,
    // hence the atomic.
    void distribute_io_event(const std::string&, const std::string&, const kvn_io_event&) override { ++posted; }
    void print_to_script_console(const std::string&) override {}
    kvn_io_script_engine& script_engine() override { return engine; }
    kvn_widgetregistry* registry() override { return kvn_app_context::current().registry(); }
    kvn_modal_dialogs& dialogs() override { return kvn_app_context::current().modal_dialogs(); }
    std::atomic<int> posted{0};
    kvn_null_io_script_engine engine;
};

class counting_targets : public kvn_midi_targets {
public:
    void set_incoming_timecode(const std::string&) override {}
    void reset_timecode(const std::string&) override {}
    bool set_engine_time(int) override { return true; }
    // Counts the engine time shifts, which the benchmark reports as its quarter_frames counter.
    bool shift_engine_time(int) override {
        ++shifts;
        return true;
    }
    void on_midi_clock(std::int32_t) override {}
    std::atomic<int> shifts{0};
};

// Sets the active device before building the receiver, then gives it one mapping line per
// controller, with keyA 0 and keyB 0 to 16. InsertEndChild stores a copy, so the local line
// element may go out of scope.
struct bench_rig {
    bench_rig() {
        config.set(kvn_settings::io_midi_devices_active_midi_devices, std::vector<std::string>{"Bench"});
        receiver = std::make_unique<kvn_iomidi>(receivers, port, targets);
        TiXmlElement section("config0");
        for (int controller = 0; controller < controllers_per_frame; ++controller) {
            TiXmlElement line("iomapline");
            line.SetAttribute("keyA", 0);
            line.SetAttribute("keyB", controller);
            line.SetAttribute("type", 1);
            section.InsertEndChild(line);
        }
        receiver->set_config_section(section);
        receiver->load_mapping_lines();
    }
    // Member order matters: the receivers take services and config, and the receiver takes the
    // receivers, port and targets. Being declared last, it is destroyed first, while all of those
    // still exist.
    kvn_config config{kvn_config::user_file_path()};
    counting_services services;
    kvn_io_receivers receivers{services, config};
    scripted_port port;
    counting_targets targets;
    std::unique_ptr<kvn_iomidi> receiver;
};

// The benchmark dereferences this unchecked, so it must be filled before the benchmarks run; main
// hands it to kvn_bench_io_main.
std::unique_ptr<bench_rig> the_rig;

void bm_midi_to_mapped_value(benchmark::State& state) {
    bench_rig& rig = *the_rig;
    int frame = 0;
    for (auto _ : state) {
        // Cycles through 1 to 127: frame 0 gives 1, frame 126 gives 127, frame 127 gives 1 again.
        // Consecutive frames thus always differ, and a value left from the previous frame cannot
        // pass the check below.
        const int value = frame++ % 127 + 1;
        // Read before anything is queued; taken later, it could already include some of this
        // frame's events and the wait would never end.
        const int posted_before = rig.services.posted.load();
        const auto arrived = std::chrono::steady_clock::now();
        {
            // One lock around all 19 messages, so the reader finds the complete batch.
            std::lock_guard guard(rig.port.queue.lock);
            // Status in the low byte, then controller, then value: controller 7 at value 100 is
            // 0x6407B0. The status 0xB0 is a control change on the first channel.
            for (int controller = 0; controller < controllers_per_frame; ++controller)
                rig.port.queue.messages.push_back(static_cast<std::uint32_t>(0xB0 | controller << 8 | value << 16));
            // The piece number sits in the high nibble of the data byte, so frame 5 gives 0x50F1.
            for (int piece = 0; piece < quarter_frames_per_frame; ++piece)
                rig.port.queue.messages.push_back(static_cast<std::uint32_t>(0xF1 | (frame % 8) << 12));
        }
        while (rig.services.posted.load() < posted_before + controllers_per_frame) std::this_thread::yield();
        rig.receiver->process_events();
        const auto applied = std::chrono::steady_clock::now();
        // Runs after the clock has stopped. The comparison is exact, so it relies on the
        // receiver's result equalling this very float product; 127 gives just under 1.
        for (int controller = 0; controller < controllers_per_frame; ++controller)
            if (rig.receiver->get_last_value(0, controller) != value * 0.00787401f) state.SkipWithError("not applied");
        state.SetIterationTime(std::chrono::duration<double>(applied - arrived).count());
    }
    // A running total since the rig was made, not a figure per iteration.
    state.counters["quarter_frames"] = rig.targets.shifts.load();
}

}  // namespace

// 600 iterations stand for 10 seconds of 60 Hz frames but run back to back. Manual time makes the
// library use the arrival-to-applied span and leave out the check.
BENCHMARK(bm_midi_to_mapped_value)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);

int main(int argc, char** argv) { return kvn_bench_io_main(argc, argv, "kvn_bench_midi_input", the_rig); }
