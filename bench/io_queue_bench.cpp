// The receivers' event queues: a post that finds events already waiting for
// its key pair (the flood path: the count is noted, the oldest dropped at
// the bound of 10) against a bare push on a locked deque in the same run
// (goal: at most 2 x), and one frame's pass over 2048 key pairs that each
// have an event waiting and one mapping line without target.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <deque>
#include <memory>
#include <mutex>

#include "foundation/config/kvn_config.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_io_services.h"
#include "io/kvn_iobase.h"
#include "io/kvn_null_io_script_engine.h"
#include "kvn_bench_io_main.h"
#include "widgets/kvn_app_context.h"

namespace {

constexpr int busy_key_pairs = 2048;

class quiet_services : public kvn_io_services {
public:
    void distribute_io_event(const std::string&, const std::string&, const kvn_io_event&) override {}
    void print_to_script_console(const std::string&) override {}
    kvn_io_script_engine& script_engine() override { return engine; }
    kvn_widgetregistry* registry() override { return kvn_app_context::current().registry(); }
    kvn_modal_dialogs& dialogs() override { return kvn_app_context::current().modal_dialogs(); }
    kvn_null_io_script_engine engine;
};

class bench_receiver : public kvn_iobase {
public:
    explicit bench_receiver(kvn_io_receivers& receivers) : kvn_iobase(receivers, "bench", 5) {}
    std::string get_name() const override { return "Bench"; }
    std::string keys_to_text(std::int32_t a, std::int32_t b) const override {
        return std::to_string(a) + "/" + std::to_string(b);
    }
    key_pair text_to_keys(const std::string&) const override { return {0, 0}; }
};

struct bench_rig {
    bench_rig() {
        TiXmlElement section("config0");
        for (int i = 0; i < busy_key_pairs; ++i) {
            TiXmlElement line("iomapline");
            line.SetAttribute("keyA", i / 512);
            line.SetAttribute("keyB", i % 512 + 1);
            line.SetAttribute("type", 1);
            section.InsertEndChild(line);
        }
        receiver.set_config_section(section);
        receiver.load_mapping_lines();
    }
    kvn_config config{kvn_config::user_file_path()};
    quiet_services services;
    kvn_io_receivers receivers{services, config};
    bench_receiver receiver{receivers};
};

// Made in main, after the toolkit and the throw-away home, gone before them.
std::unique_ptr<bench_rig> the_rig;

void bm_post_with_events_waiting(benchmark::State& state) {
    kvn_io_event event;
    event.value = 0.5f;
    for (int i = 0; i < 10; ++i) the_rig->receiver.post_event(7, 7, event, false);
    for (auto _ : state) the_rig->receiver.post_event(7, 7, event, false);
}

void bm_bare_locked_deque_push(benchmark::State& state) {
    std::mutex lock;
    std::deque<kvn_io_event> queue(10);
    kvn_io_event event;
    event.value = 0.5f;
    for (auto _ : state) {
        std::lock_guard guard(lock);
        queue.pop_back();
        queue.push_front(event);
        benchmark::DoNotOptimize(queue.front());
    }
}

void bm_pass_over_busy_key_pairs(benchmark::State& state) {
    kvn_io_event event;
    event.value = 0.5f;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < busy_key_pairs; ++i) the_rig->receiver.post_event(i / 512, i % 512 + 1, event, false);
        state.ResumeTiming();
        the_rig->receiver.process_events();
    }
    state.SetItemsProcessed(state.iterations() * busy_key_pairs);
}

}  // namespace

BENCHMARK(bm_post_with_events_waiting);
BENCHMARK(bm_bare_locked_deque_push);
BENCHMARK(bm_pass_over_busy_key_pairs)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return kvn_bench_io_main(argc, argv, "kvn_bench_io_queue", the_rig); }
