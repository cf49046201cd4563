// DMX from OLA as the console into the DMX receiver: four universes sent
// through OLA's streaming client to olad, which sends them as Art-Net (port
// addresses 1..4, on loopback) and as sACN (universes 5..8, mapped to the
// receiver's 1..4, multicast on a veth link with loopback-range ends) at
// rising rates (kvn_bench_olad.h).
// - Each run counts the data packets the machine receives (a packet socket
//   on every interface) against the universes the transports hand to the
//   receiver (on_dmx_universe); the summary names the highest rate per
//   protocol with none lost (goal: ratio 1 at every rate, up to the highest
//   rate OLA sends steadily; "sent_rate" is the rate OLA reached).
// - The process's CPU while 4 universes arrive at 44 Hz, per protocol, with
//   frames at 60 Hz (goal: near 0).
// - From an ArtDmx datagram of OLA to its mapped widget value: the frames
//   (goal: 1) and the time from the datagram on the wire to its hand-off.
//
// The receiver listens on the fixed ports 6454 and 5568 of every address,
// so the benchmark runs in a network namespace of its own (unshare -n, as
// root: olad runs as user olad); where none can be made it stops.
#include <benchmark/benchmark.h>
#include <ola/DmxBuffer.h>
#include <ola/client/StreamingClient.h>
#include <tinyxml.h>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_io_services.h"
#include "io/kvn_iodmx.h"
#include "io/kvn_iomapline.h"
#include "io/kvn_null_io_script_engine.h"
#include "kvn_bench_counting_widget.h"
#include "kvn_bench_highest_lossless.h"
#include "kvn_bench_io_main.h"
#include "kvn_bench_olad.h"
#include "kvn_bench_private_network.h"
#include "net/dmx/kvn_sacn_input.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

using namespace std::chrono_literals;

constexpr int dmx_universes = 4;
constexpr int dmx_first_sacn_universe = 5;
constexpr int dmx_artnet_port = 6454;
constexpr int dmx_sacn_port = 5568;
const std::vector<std::int64_t> dmx_rates = {44, 250, 1000, 4000, 16000};
// The highest rate OLA's streaming client and olad keep up with here.
constexpr std::int64_t dmx_ola_steady_rate = 4000;
constexpr auto dmx_stream_time = 1s;
// Longer than the sACN receiver's sampling period, so that the measured
// stream is handed on from its first packet.
constexpr auto dmx_sacn_warm_up = 1600ms;
constexpr auto dmx_frame = std::chrono::microseconds(16667);

enum class dmx_protocol { artnet, sacn };

// The wall clock in ns, as the kernel stamps received packets.
std::int64_t dmx_wall_ns() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double dmx_clock_seconds(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class dmx_quiet_services : public kvn_io_services {
public:
    void distribute_io_event(const std::string&, const std::string&, const kvn_io_event&) override {}
    void print_to_script_console(const std::string&) override {}
    kvn_io_script_engine& script_engine() override { return engine; }
    kvn_widgetregistry* registry() override { return kvn_app_context::current().registry(); }
    kvn_modal_dialogs& dialogs() override { return kvn_app_context::current().modal_dialogs(); }
    kvn_null_io_script_engine engine;
};

// The receiver, counting what the transports hand it.
class dmx_counting_receiver final : public kvn_iodmx {
public:
    using kvn_iodmx::kvn_iodmx;
    void on_dmx_universe(int universe_index, const std::uint8_t* record) override {
        if (universe_index == 0 && record && record[0] == awaited_level.load() && awaited_at.load() == 0)
            awaited_at = dmx_wall_ns();
        ++handed;
        kvn_iodmx::on_dmx_universe(universe_index, record);
    }
    std::atomic<std::uint64_t> handed{0};
    // The wall clock (ns) when universe index 0 first came with channel 1 at
    // awaited_level (0 until then).
    std::atomic<int> awaited_level{-1};
    std::atomic<std::int64_t> awaited_at{0};
};

// Data packets on loopback as a packet socket sees them arrive: ArtDmx and
// sACN data, each datagram once.
class dmx_wire_counter {
public:
    dmx_wire_counter() {
        fd_ = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, htons(ETH_P_IP));
        sockaddr_ll at{};
        at.sll_family = AF_PACKET;
        at.sll_protocol = htons(ETH_P_IP);
        at.sll_ifindex = 0;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ < 0) return;
        const int buffer = 64 << 20;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer);
        thread_ = std::thread([this] { run(); });
        has_clock_ = ::pthread_getcpuclockid(thread_.native_handle(), &clock_) == 0;
    }
    ~dmx_wire_counter() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    dmx_wire_counter(const dmx_wire_counter&) = delete;
    dmx_wire_counter& operator=(const dmx_wire_counter&) = delete;

    bool ok() const { return fd_ >= 0; }
    // The CPU time the counting thread used so far.
    double cpu_seconds() const { return has_clock_ ? dmx_clock_seconds(clock_) : 0.0; }
    std::uint64_t count(dmx_protocol protocol) const {
        return protocol == dmx_protocol::artnet ? artnet_.load() : sacn_.load();
    }
    // The kernel's stamp (ns) of the first ArtDmx for Art-Net universe 1 with
    // channel 1 at awaited_level (0 until then).
    std::atomic<int> awaited_level{-1};
    std::atomic<std::int64_t> awaited_at{0};
    // The kernel's wall-clock stamp (ns) of the last data packet received.
    std::int64_t last_at(dmx_protocol protocol) const {
        return protocol == dmx_protocol::artnet ? last_artnet_at_.load() : last_sacn_at_.load();
    }

private:
    void run() {
        std::vector<std::uint8_t> packet(65536);
        pollfd wait{fd_, POLLIN, 0};
        while (!stop_) {
            if (::poll(&wait, 1, 20) <= 0) continue;
            for (;;) {
                sockaddr_ll from{};
                socklen_t length = sizeof from;
                const ssize_t got =
                    ::recvfrom(fd_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
                if (got < 0) break;
                if (from.sll_pkttype != PACKET_OUTGOING) classify(packet.data(), static_cast<std::size_t>(got));
            }
        }
    }
    void classify(const std::uint8_t* ip, std::size_t size) {
        if (size < 20 || ip[9] != IPPROTO_UDP) return;
        const std::size_t header = (ip[0] & 0x0F) * 4u;
        if (size < header + 8) return;
        const std::uint8_t* payload = ip + header + 8;
        const std::size_t payload_size = size - header - 8;
        const int port = ip[header + 2] << 8 | ip[header + 3];
        if (port == dmx_artnet_port && payload_size > 10 && std::memcmp(payload, "Art-Net", 8) == 0 &&
            payload[8] == 0x00 && payload[9] == 0x50) {
            last_artnet_at_ = stamp();
            // Art-Net universe 1 (port address 1), channel 1.
            if (payload_size > 18 && payload[14] == 1 && payload[15] == 0 && payload[18] == awaited_level.load() &&
                awaited_at.load() == 0)
                awaited_at = last_artnet_at_.load();
            ++artnet_;
        }
        const std::uint8_t data_vector[4] = {0, 0, 0, 2};
        if (port == dmx_sacn_port && payload_size > 44 && std::memcmp(payload + 40, data_vector, 4) == 0) {
            last_sacn_at_ = stamp();
            ++sacn_;
        }
    }
    // The kernel's stamp of the packet read last.
    std::int64_t stamp() const {
        timespec at{};
        if (::ioctl(fd_, SIOCGSTAMPNS, &at) != 0) return 0;
        return static_cast<std::int64_t>(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
    }

    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> artnet_{0};
    std::atomic<std::uint64_t> sacn_{0};
    std::atomic<std::int64_t> last_artnet_at_{0};
    std::atomic<std::int64_t> last_sacn_at_{0};

    std::thread thread_;
    clockid_t clock_{};
    bool has_clock_ = false;
};

// The sending console: OLA's streaming client, one universe per protocol
// and frame, channel 1 new in every frame.
class dmx_console {
public:
    dmx_console() : levels_(std::vector<std::uint8_t>(512, 0).data(), 512) { connected_ = client_.Setup(); }
    ~dmx_console() { client_.Stop(); }
    dmx_console(const dmx_console&) = delete;
    dmx_console& operator=(const dmx_console&) = delete;

    bool ok() const { return connected_; }
    void send_frame(dmx_protocol protocol) {
        ++frame_;
        const auto level = static_cast<std::uint8_t>(frame_ % 255 + 1);
        for (int u = 0; u < dmx_universes; ++u) send(protocol, u, level);
    }
    void send(dmx_protocol protocol, int universe, std::uint8_t level) {
        levels_.SetChannel(0, level);
        const auto to =
            static_cast<unsigned>((protocol == dmx_protocol::artnet ? 1 : dmx_first_sacn_universe) + universe);
        if (client_.SendDmx(to, levels_)) return;
        // olad closes a client that sends faster than it reads: connect again.
        ++reconnects;
        client_.Stop();
        connected_ = client_.Setup() && client_.SendDmx(to, levels_);
    }
    std::atomic<int> reconnects{0};

private:
    ola::client::StreamingClient client_{ola::client::StreamingClient::Options()};
    ola::DmxBuffer levels_;
    bool connected_ = false;
    int frame_ = 0;
};

struct dmx_rig {
    dmx_rig() {
        kvn_app_context::current().install(&history);
        config.set_bool("/io/dmx/artnet/", "open_artnet", true);
        config.set_string("/io/dmx/artnet/", "networkinterface", "127.0.0.1");
        config.set_bool("/io/dmx/artnet/", "receive_local", true);
        config.set_int("/io/dmx/artnet/", "subnet", 0);
        config.set_int("/io/dmx/artnet/", "firstuniverse", 1);
        config.set_int("/io/dmx/artnet/", "universe_count", dmx_universes);
        config.set(kvn_settings::io_dmx_sacn_sacn_open, true);
        config.set(kvn_settings::io_dmx_sacn_sacn_universe_mapping, std::vector<int>{5, 1, 6, 2, 7, 3, 8, 4});
        TiXmlElement section("config0");
        for (int u = 0; u < dmx_universes; ++u) {
            faders.push_back(std::make_unique<kvn_bench_counting_widget>());
            const std::string address = "/kvn/bench/dmx" + std::to_string(u);
            registry.register_address(faders.back()->self(), wxString::FromUTF8(address));
            TiXmlElement line("iomapline");
            line.SetAttribute("keyA", u);
            line.SetAttribute("keyB", 1);
            line.SetAttribute("receiver", address);
            line.SetAttribute("type", kvn_iomapline::type_pass_value);
            section.InsertEndChild(line);
        }
        receiver = std::make_unique<dmx_counting_receiver>(receivers, [] { return false; });
        receiver->set_config_section(section);
        receiver->load_mapping_lines();
    }
    ~dmx_rig() {
        receiver.reset();
        kvn_app_context::current().install(static_cast<kvn_undo_history*>(nullptr));
    }
    void frame() { receivers.process_all_receivers(); }
    int values() const {
        int total = 0;
        for (const auto& fader : faders) total += fader->values;
        return total;
    }

    kvn_undo_history history;
    kvn_config config{kvn_config::user_file_path()};
    dmx_quiet_services services;
    kvn_widgetregistry registry;
    // Before the receiver: sACN joins its groups on the interfaces there are
    // when it opens, the ends of OLA's link among them.
    kvn_bench_olad olad;
    std::vector<std::unique_ptr<kvn_bench_counting_widget>> faders;
    kvn_io_receivers receivers{services, config};
    std::unique_ptr<dmx_counting_receiver> receiver;
    dmx_wire_counter wire;
    dmx_console console;
};

std::unique_ptr<dmx_rig> the_rig;
std::map<int, bool> artnet_lossless;
std::map<int, bool> sacn_lossless;

// Streams `rate` frames a second for `time`, paced in 1 ms steps, with
// frames of the program at 60 Hz on this thread; then six more frames.
// Returns the CPU time the sending thread used.
double dmx_stream(dmx_protocol protocol, int rate, std::chrono::milliseconds time) {
    std::atomic<bool> done{false};
    double sender_cpu = 0.0;
    std::thread sender([&] {
        const auto start = std::chrono::steady_clock::now();
        const auto total = static_cast<std::int64_t>(rate) * time.count() / 1000;
        std::int64_t sent = 0;
        while (sent < total) {
            const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const auto due = std::min(total, static_cast<std::int64_t>(elapsed * rate) + 1);
            for (; sent < due; ++sent) the_rig->console.send_frame(protocol);
            std::this_thread::sleep_for(1ms);
        }
        sender_cpu = dmx_clock_seconds(CLOCK_THREAD_CPUTIME_ID);
        done = true;
    });
    auto next = std::chrono::steady_clock::now();
    for (int tail_frames = 0; tail_frames < 6;) {
        next += dmx_frame;
        std::this_thread::sleep_until(next);
        the_rig->frame();
        if (done) ++tail_frames;
    }
    sender.join();
    return sender_cpu;
}

// Waits (up to 10 s) until olad has sent what it was handed and the
// receiver has taken it: the packets on the wire and the hand-offs unchanged
// for 200 ms.
void dmx_settle(dmx_protocol protocol) {
    std::uint64_t seen = the_rig->wire.count(protocol) + the_rig->receiver->handed.load();
    for (int quiet = 0, step = 0; quiet < 2 && step < 100; ++step) {
        std::this_thread::sleep_for(100ms);
        const std::uint64_t now_seen = the_rig->wire.count(protocol) + the_rig->receiver->handed.load();
        if (now_seen == seen) {
            ++quiet;
            continue;
        }
        seen = now_seen;
        quiet = 0;
    }
}

bool dmx_ready(benchmark::State& state) {
    if (!the_rig->olad.error().empty())
        state.SkipWithError(("OLA: " + the_rig->olad.error()).c_str());
    else if (!the_rig->console.ok())
        state.SkipWithError("OLA's streaming client cannot reach olad");
    else if (!the_rig->wire.ok())
        state.SkipWithError("no packet socket on lo");
    else if (!the_rig->receiver->artnet())
        state.SkipWithError("Art-Net did not open on 127.0.0.1");
    else if (!the_rig->receiver->sacn() || !the_rig->receiver->sacn()->is_open())
        state.SkipWithError("sACN did not open");
    else
        return true;
    return false;
}

void dmx_run_rate(benchmark::State& state, dmx_protocol protocol, std::map<int, bool>& lossless) {
    if (!dmx_ready(state)) return;
    const int rate = static_cast<int>(state.range(0));
    std::uint64_t on_wire = 0;
    std::uint64_t handed = 0;
    int reconnects = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        if (protocol == dmx_protocol::sacn)
            dmx_stream(protocol, 44, std::chrono::duration_cast<std::chrono::milliseconds>(dmx_sacn_warm_up));
        dmx_settle(protocol);
        const std::uint64_t wire_before = the_rig->wire.count(protocol);
        const std::uint64_t handed_before = the_rig->receiver->handed.load();
        const int reconnects_before = the_rig->console.reconnects.load();
        const std::int64_t start = dmx_wall_ns();
        dmx_stream(protocol, rate, dmx_stream_time);
        reconnects = the_rig->console.reconnects.load() - reconnects_before;
        dmx_settle(protocol);
        seconds = static_cast<double>(the_rig->wire.last_at(protocol) - start) / 1e9;
        on_wire = the_rig->wire.count(protocol) - wire_before;
        handed = the_rig->receiver->handed.load() - handed_before;
    }
    state.counters["sent_rate"] = seconds > 0 ? static_cast<double>(on_wire) / dmx_universes / seconds : 0.0;
    state.counters["on_wire"] = static_cast<double>(on_wire);
    state.counters["reconnects"] = reconnects;
    state.counters["handed"] = static_cast<double>(handed);
    state.counters["ratio"] = on_wire > 0 ? static_cast<double>(handed) / static_cast<double>(on_wire) : 0.0;
    lossless[rate] = on_wire > 0 && handed == on_wire;
}

void BM_ArtnetFromConsole(benchmark::State& state) { dmx_run_rate(state, dmx_protocol::artnet, artnet_lossless); }
void BM_SacnFromConsole(benchmark::State& state) { dmx_run_rate(state, dmx_protocol::sacn, sacn_lossless); }

// The program's CPU share of one core while 4 universes arrive at 44 Hz:
// the process's CPU time less the sending and counting threads'.
void dmx_run_cpu(benchmark::State& state, dmx_protocol protocol) {
    if (!dmx_ready(state)) return;
    double percent = 0.0;
    for (auto _ : state) {
        const double process_start = dmx_clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
        const double counter_start = the_rig->wire.cpu_seconds();
        const auto wall_start = std::chrono::steady_clock::now();
        const double sender = dmx_stream(protocol, 44, 3000ms);
        const double counter = the_rig->wire.cpu_seconds() - counter_start;
        const double process = dmx_clock_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_start;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
        percent = 100.0 * (process - sender - counter) / wall;
    }
    state.counters["cpu_percent"] = percent;
}

void BM_CpuArtnet4x44Hz(benchmark::State& state) { dmx_run_cpu(state, dmx_protocol::artnet); }
void BM_CpuSacn4x44Hz(benchmark::State& state) { dmx_run_cpu(state, dmx_protocol::sacn); }

// From an ArtDmx datagram of OLA to its widget value: the time from its
// arrival (the kernel's stamp) to its hand-off, and the frames until the
// value shows.
void BM_ArtDmxToWidgetValue(benchmark::State& state) {
    if (!dmx_ready(state)) return;
    int worst_frames = 0;
    double handoff_us = 0.0;
    int handoffs = 0;
    std::uint8_t level = 1;
    // A level apart from both that the benchmark sends.
    the_rig->console.send(dmx_protocol::artnet, 0, 0);
    std::this_thread::sleep_for(100ms);
    for (auto _ : state) {
        const int before = the_rig->values();
        level = static_cast<std::uint8_t>(level == 200 ? 100 : 200);
        dmx_wire_counter& wire = the_rig->wire;
        dmx_counting_receiver& receiver = *the_rig->receiver;
        wire.awaited_at = 0;
        receiver.awaited_at = 0;
        wire.awaited_level = level;
        receiver.awaited_level = level;
        the_rig->console.send(dmx_protocol::artnet, 0, level);
        // OLA sends it within the frame.
        for (int wait = 0; wait < 1000 && (wire.awaited_at.load() == 0 || receiver.awaited_at.load() == 0); ++wait)
            std::this_thread::sleep_for(100us);
        if (wire.awaited_at.load() != 0 && receiver.awaited_at.load() != 0) {
            handoff_us += static_cast<double>(receiver.awaited_at.load() - wire.awaited_at.load()) / 1000.0;
            ++handoffs;
        }
        // Frames at 60 Hz until the value arrives: a receive thread that the
        // machine's load holds back counts the frames it costs.
        int frames = 0;
        auto next = std::chrono::steady_clock::now();
        while (the_rig->values() == before && frames < 100) {
            if (frames > 0) std::this_thread::sleep_until(next += dmx_frame);
            the_rig->frame();
            ++frames;
        }
        worst_frames = std::max(worst_frames, frames);
    }
    state.counters["worst_frames"] = worst_frames;
    state.counters["handoff_us"] = handoffs > 0 ? handoff_us / handoffs : 0.0;
    state.counters["handoffs"] = handoffs;
}

}  // namespace

BENCHMARK(BM_ArtnetFromConsole)
    ->ArgsProduct({std::vector<std::int64_t>(dmx_rates)})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SacnFromConsole)
    ->ArgsProduct({std::vector<std::int64_t>(dmx_rates)})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpuArtnet4x44Hz)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpuSacn4x44Hz)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArtDmxToWidgetValue)->Iterations(200)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    kvn_bench_enter_private_network(argv, true);
    if (!kvn_bench_in_private_network()) {
        std::fprintf(stderr, "kvn_bench_dmx_input: no network namespace of its own (unshare -n)\n");
        return 1;
    }
    const int status = kvn_bench_io_main(argc, argv, "kvn_bench_dmx_input", the_rig);
    // Beyond its steady rate olad closes the streaming client and sends its
    // backlog in bursts.
    std::printf(
        "highest lossless rate asked of OLA (frames/s of 4 universes): Art-Net %d, sACN %d (goal: at least "
        "%d, OLA's steady rate)\n",
        kvn_bench_highest_lossless(dmx_rates, artnet_lossless), kvn_bench_highest_lossless(dmx_rates, sacn_lossless),
        static_cast<int>(dmx_ola_steady_rate));
    return status;
}
