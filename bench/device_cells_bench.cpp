// The device-command cells, each against a bare reference in the same run:
// - the OSC Command cell's action to a numeric host against liblo's
//   lo_send_bundle of the same bundle (goal: at most 1.5 x);
// - the GUI thread's time of a PJLink action with 8 numeric hosts against
//   starting 8 empty threads (goal: at most 1.5 x);
// - all 8 workers done, on closed loopback ports, against one (goal: at
//   most 1.2 x), each with its 100 ms pause as in a show.
#include <benchmark/benchmark.h>
#include <lo/lo.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kvn_bench_fps_ratio_reporter.h"
#include "kvn_bench_playlist_main.h"
#include "kvn_bench_playlist_services.h"
#include "net/osc/kvn_osc_sender.h"
#include "playlist/cells/kvn_pjlink_workers.h"
#include "playlist/cells/kvn_playlistitem_pjlink.h"
#include "playlist/cells/kvn_playlistitem_send_osc.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"

namespace {

using bench_clock = std::chrono::steady_clock;

// A UDP socket on 127.0.0.1 that takes the datagrams (never read: the
// system drops what its buffer cannot hold, which the sender never sees).
class udp_sink {
public:
    udp_sink() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~udp_sink() { ::close(fd_); }
    udp_sink(const udp_sink&) = delete;
    udp_sink& operator=(const udp_sink&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A loopback port nothing listens on.
int closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

void start_with_one_cell(kvn_bench_playlist_services& services) {
    services.config().set_int("/windows/misc/playlistgrid", "cols", 1);
    services.config().set_int("/windows/misc/playlistgrid", "cues", 1);
}

void BM_OscCellAction(benchmark::State& state) {
    kvn_bench_playlist_services services;
    start_with_one_cell(services);
    udp_sink sink;
    kvn_osc_sender sender(services.config());
    services.sender = &sender;
    kvn_playlist playlist(services);
    playlist.grid(0).set_new_item(kvn_pack_position(0, 0), 15);
    auto& cell = dynamic_cast<kvn_playlistitem_send_osc&>(*playlist.grid(0).get_item(kvn_pack_position(0, 0)));
    cell.udp_hostname = "127.0.0.1";
    cell.udp_port = sink.port();
    cell.value_string = "f,0.5";
    for (auto _ : state) cell.action();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LibloSendBundle(benchmark::State& state) {
    udp_sink sink;
    lo_address target = lo_address_new("127.0.0.1", std::to_string(sink.port()).c_str());
    for (auto _ : state) {
        lo_timetag tag{0, 5000};
        lo_bundle bundle = lo_bundle_new(tag);
        lo_message message = lo_message_new();
        lo_message_add_float(message, 0.5f);
        lo_bundle_add_message(bundle, "/kvn/render", message);
        lo_send_bundle(target, bundle);
        lo_bundle_free_recursive(bundle);
    }
    lo_address_free(target);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_OscCellAction);
BENCHMARK(BM_LibloSendBundle);

struct pjlink_times {
    double action_us = 0;  // the GUI thread's share, median
    double done_us = 0;    // until every worker finished, median
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double micros(bench_clock::duration span) { return std::chrono::duration<double, std::micro>(span).count(); }

pjlink_times time_pjlink_action(int hosts, int rounds) {
    kvn_bench_playlist_services services;
    start_with_one_cell(services);
    services.workers = std::make_unique<kvn_pjlink_workers>(closed_port());
    kvn_playlist playlist(services);
    playlist.grid(0).set_new_item(kvn_pack_position(0, 0), 17);
    auto& cell = dynamic_cast<kvn_playlistitem_pjlink&>(*playlist.grid(0).get_item(kvn_pack_position(0, 0)));
    cell.dry_run = false;
    wxArrayString list;
    for (int host = 1; host <= hosts; ++host) list.Add(wxString::Format("127.0.0.%d", host));
    cell.beamer_list = kvn_playlistitem_pjlink::join_beamer_list(list);
    std::vector<double> actions;
    std::vector<double> done;
    for (int round = 0; round < rounds; ++round) {
        const auto start = bench_clock::now();
        cell.action();
        const auto returned = bench_clock::now();
        services.workers->wait_idle(std::chrono::seconds(10));
        const auto finished = bench_clock::now();
        cell.update();  // the next frame joins the finished workers
        actions.push_back(micros(returned - start));
        done.push_back(micros(finished - start));
    }
    return {median(actions), median(done)};
}

double time_empty_threads(int count, int rounds) {
    std::vector<double> starts;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::thread> threads;
        const auto start = bench_clock::now();
        for (int i = 0; i < count; ++i) threads.emplace_back([] {});
        const auto started = bench_clock::now();
        for (std::thread& thread : threads) thread.join();
        starts.push_back(micros(started - start));
    }
    return median(starts);
}

void run_device_cells() {
    kvn_bench_fps_ratio_reporter osc("BM_OscCellAction", "BM_LibloSendBundle");
    benchmark::RunSpecifiedBenchmarks(&osc, "BM_OscCellAction|BM_LibloSendBundle");
    if (osc.ours_fps() > 0) {
        std::printf("OSC Command action against liblo's lo_send_bundle: %.3f (goal: at most 1.5)\n",
                    osc.reference_fps() / osc.ours_fps());
    }
    constexpr int rounds = 30;
    // The log lines of refused connections are the workers' own cost.
    const pjlink_times eight = time_pjlink_action(8, rounds);
    const pjlink_times one = time_pjlink_action(1, rounds);
    const double threads = time_empty_threads(8, rounds);
    std::printf(
        "PJLink action with 8 hosts on the GUI thread: %.1f us, 8 empty threads started: %.1f us, "
        "ratio %.3f (goal: at most 1.5)\n",
        eight.action_us, threads, eight.action_us / threads);
    std::printf("PJLink workers done, 8 hosts: %.1f us, 1 host: %.1f us, ratio %.3f (goal: at most 1.2)\n",
                eight.done_us, one.done_us, eight.done_us / one.done_us);
}

}  // namespace

int main(int argc, char** argv) {
    return kvn_bench_playlist_main(argc, argv, "kvn_bench_device_cells", run_device_cells);
}
