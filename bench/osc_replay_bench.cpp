// One recorded OSC stream (1,000 messages to eight slider addresses, every
// tenth datagram a bundle of four) replayed over 127.0.0.1 at rising rates,
// once into liblo's oscdump and once into the program's receive road with
// dispatch to widgets at 60 frames a second. Each run reports what arrived;
// the summary names the highest rate each side took without a loss and
// their ratio (goal: the program at least as high as oscdump), and the
// frames from a datagram to its widget value (goal: the next frame).
//
// oscdump listens on every address of the machine, so the benchmark runs in
// a network namespace of its own (unshare -rn), where loopback is the only
// interface; where none can be made, the oscdump half is skipped.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/composition/kvn_context_config_install.h"
#include "app/composition/kvn_osc_program_targets.h"
#include "foundation/config/kvn_config.h"
#include "kvn_bench_built_registry.h"
#include "kvn_bench_counting_widget.h"
#include "kvn_bench_highest_lossless.h"
#include "kvn_bench_home.h"
#include "kvn_bench_private_network.h"
#include "net/osc/kvn_osc.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"
#include "widgets/undo/kvn_undo_history.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

struct recorded_datagram {
    std::vector<char> bytes;
    int messages;
};

std::vector<char> replay_serialise_message(const std::string& path, float value) {
    lo_message m = lo_message_new();
    lo_message_add_float(m, value);
    std::size_t size = lo_message_length(m, path.c_str());
    std::vector<char> bytes(size);
    lo_message_serialise(m, path.c_str(), bytes.data(), &size);
    lo_message_free(m);
    return bytes;
}

std::vector<char> replay_serialise_bundle(const std::vector<std::pair<std::string, float>>& values) {
    lo_timetag now;
    lo_timetag_now(&now);
    lo_bundle bundle = lo_bundle_new(now);
    for (const auto& [path, value] : values) {
        lo_message m = lo_message_new();
        lo_message_add_float(m, value);
        lo_bundle_add_message(bundle, path.c_str(), m);
    }
    std::size_t size = lo_bundle_length(bundle);
    std::vector<char> bytes(size);
    lo_bundle_serialise(bundle, bytes.data(), &size);
    lo_bundle_free_recursive(bundle);
    return bytes;
}

std::string replay_address(int i) { return "/kvn/bench/slider" + std::to_string(i % 8); }

const std::vector<recorded_datagram>& recorded_stream() {
    static const std::vector<recorded_datagram> stream = [] {
        std::vector<recorded_datagram> out;
        int n = 0;
        while (n < 1000) {
            if (out.size() % 10 == 9) {
                std::vector<std::pair<std::string, float>> values;
                for (int k = 0; k < 4; ++k, ++n) values.emplace_back(replay_address(n), (n % 100) / 100.0f);
                out.push_back({replay_serialise_bundle(values), 4});
            } else {
                out.push_back({replay_serialise_message(replay_address(n), (n % 100) / 100.0f), 1});
                ++n;
            }
        }
        return out;
    }();
    return stream;
}

int recorded_message_count() {
    int total = 0;
    for (const auto& d : recorded_stream()) total += d.messages;
    return total;
}

// Sends the stream to port at rate messages per second, paced in 1 ms steps.
void replay(int port, int rate) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    const auto start = std::chrono::steady_clock::now();
    int sent_messages = 0;
    for (const recorded_datagram& d : recorded_stream()) {
        const auto due = start + std::chrono::nanoseconds(static_cast<std::int64_t>(sent_messages * 1e9 / rate));
        std::this_thread::sleep_until(due);
        ::sendto(fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        sent_messages += d.messages;
    }
    ::close(fd);
}

int replay_free_port() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t size = sizeof at;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
    ::close(fd);
    return ntohs(at.sin_port);
}

// The program's receive road: a registry with the eight sliders, the OSC
// object on a loopback port, frames at 60 per second.
class replay_program {
public:
    replay_program() {
        config.set_bool("/osc/", "receive", true);
        config.set_int("/osc/receiving/", "address", 0x7F000001);
        config.set_int("/osc/receiving/", "port", 0);
        for (int i = 0; i < 8; ++i) {
            widgets.push_back(std::make_unique<kvn_bench_counting_widget>());
            registry.register_address(widgets.back()->self(), wxString::FromUTF8(replay_address(i)));
        }
        osc = std::make_unique<kvn_osc>(targets, config);
    }
    ~replay_program() {
        osc.reset();
        widgets.clear();
    }
    int port() const { return osc->receive_port().value_or(0); }
    int delivered() const {
        int total = 0;
        for (const auto& w : widgets) total += w->values;
        return total;
    }
    void reset_counts() {
        for (const auto& w : widgets) w->values = 0;
    }
    void frame() { osc->process(); }

    kvn_config config{kvn_config::user_file_path()};
    // In the context's slot, as the composition puts the program's store:
    // widgets read their settings (the undo depth, say) through it.
    kvn_context_config_install installed_config{config};
    kvn_bench_built_registry built{config};
    kvn_widgetregistry& registry = built.registry();
    std::vector<std::unique_ptr<kvn_bench_counting_widget>> widgets;
    kvn_osc_program_targets targets{built.built()};
    std::unique_ptr<kvn_osc> osc;
};

std::map<int, bool> program_lossless;
std::map<int, bool> oscdump_lossless;
const std::vector<std::int64_t> replay_rates = {5000, 10000, 20000, 40000, 80000, 160000, 320000};

void BM_ReplayIntoProgram(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    replay_program program;
    int delivered = 0;
    for (auto _ : state) {
        program.reset_counts();
        std::atomic<bool> done{false};
        std::thread sender([&] {
            replay(program.port(), rate);
            done = true;
        });
        // Frames at 60 per second while the stream runs, then six more.
        auto next = std::chrono::steady_clock::now();
        for (int tail_frames = 0; tail_frames < 6;) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
            program.frame();
            if (done) ++tail_frames;
        }
        sender.join();
        delivered = program.delivered();
    }
    state.counters["sent"] = recorded_message_count();
    state.counters["delivered"] = delivered;
    program_lossless[rate] = delivered == recorded_message_count();
}

void BM_ReplayIntoOscdump(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    int delivered = 0;
    if (!kvn_bench_in_private_network()) {
        state.SkipWithError("no network namespace of its own: oscdump would listen on every address");
        return;
    }
    for (auto _ : state) {
        const int port = replay_free_port();
        const std::string out = "/tmp/kvn_bench_oscdump_" + std::to_string(::getpid()) + ".txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string port_text = std::to_string(port);
        char* argv[] = {const_cast<char*>("oscdump"), const_cast<char*>("-L"), const_cast<char*>(port_text.c_str()),
                        nullptr};
        pid_t dump = -1;
        if (posix_spawn(&dump, "/usr/bin/oscdump", &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("oscdump (liblo-tools) is missing");
            return;
        }
        posix_spawn_file_actions_destroy(&actions);
        std::this_thread::sleep_for(300ms);
        replay(port, rate);
        std::this_thread::sleep_for(500ms);
        ::kill(dump, SIGTERM);
        ::waitpid(dump, nullptr, 0);
        std::ifstream lines(out);
        std::string line;
        delivered = 0;
        // oscdump prints a bundle's messages one per line, after a bundle line.
        while (std::getline(lines, line))
            if (line.find("/kvn/bench/") != std::string::npos) ++delivered;
        std::remove(out.c_str());
    }
    state.counters["sent"] = recorded_message_count();
    state.counters["delivered"] = delivered;
    oscdump_lossless[rate] = delivered == recorded_message_count();
}

// Frames from a datagram's arrival to its widget value.
void BM_DatagramToWidgetValue(benchmark::State& state) {
    replay_program program;
    const std::vector<char> datagram = replay_serialise_message(replay_address(0), 0.5f);
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(program.port()));
    int worst_frames = 0;
    for (auto _ : state) {
        program.reset_counts();
        ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        std::this_thread::sleep_for(2ms);  // the datagram arrives within the frame
        int frames = 0;
        while (program.delivered() == 0 && frames < 100) {
            program.frame();
            ++frames;
        }
        worst_frames = std::max(worst_frames, frames);
    }
    ::close(fd);
    state.counters["worst_frames"] = worst_frames;
}

}  // namespace

BENCHMARK(BM_ReplayIntoOscdump)
    ->ArgsProduct({std::vector<std::int64_t>(replay_rates)})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayIntoProgram)
    ->ArgsProduct({std::vector<std::int64_t>(replay_rates)})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatagramToWidgetValue)->Iterations(200)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    kvn_bench_enter_private_network(argv);
    throwaway_home home("kvn_bench_osc_replay");
    // The values the replay sets are recorded as the program records them.
    kvn_undo_history undo_history;
    kvn_app_context::current().install(&undo_history);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kvn_app_context::current().install(static_cast<kvn_undo_history*>(nullptr));
    const int program = kvn_bench_highest_lossless(replay_rates, program_lossless);
    const int oscdump = kvn_bench_highest_lossless(replay_rates, oscdump_lossless);
    std::printf("highest lossless rate (messages/s): program %d, oscdump %d, program/oscdump %.2f (goal >= 1)\n",
                program, oscdump, oscdump > 0 ? static_cast<double>(program) / oscdump : 0.0);
    return 0;
}
