// Shared pieces of the DMX tests: a real kvn_iodmx in a receiver list whose
// program services record every posted event ("dmx 1/7 value .. raw .."),
// the start-up flag driven by hand, a log sink, and a UDP peer on
// 127.0.0.1 that speaks Art-Net to the receiver's node.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "io/kvn_io_test_fixture.h"
#include "io/kvn_iodmx.h"

namespace kvn_dmx_test {

// A universe record with the given channels (1..512) set.
inline kvn_iodmx::universe_record universe(const std::map<int, int>& levels) {
    kvn_iodmx::universe_record record{};
    for (const auto& [channel, level] : levels)
        record[static_cast<std::size_t>(channel - 1)] = static_cast<std::uint8_t>(level);
    return record;
}

// True once done() holds, polled for up to two seconds.
inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 2000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// A UDP socket on 127.0.0.1: bound to a port of the system's choosing, or
// (listening) to port 6454 on every address beside the node (SO_REUSEADDR),
// where the node's broadcasts arrive.
class udp_peer {
public:
    enum class kind { sender, listener, port_holder };
    explicit udp_peer(kind what = kind::sender) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        if (what == kind::listener) ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = what == kind::sender ? htonl(INADDR_LOOPBACK) : htonl(INADDR_ANY);
        address.sin_port = htons(what == kind::sender ? 0 : 6454);
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~udp_peer() { ::close(fd_); }
    udp_peer(const udp_peer&) = delete;
    udp_peer& operator=(const udp_peer&) = delete;

    bool bound() const { return bound_; }
    void send(const std::vector<std::uint8_t>& bytes, std::uint32_t to = INADDR_LOOPBACK) const {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(to);
        address.sin_port = htons(6454);
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    // The next datagram, empty after timeout_ms without one.
    std::vector<std::uint8_t> receive(int timeout_ms = 1000) const {
        pollfd wait{fd_, POLLIN, 0};
        if (::poll(&wait, 1, timeout_ms) <= 0) return {};
        std::vector<std::uint8_t> bytes(65536);
        const ssize_t got = ::recv(fd_, bytes.data(), bytes.size(), 0);
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return bytes;
    }

private:
    int fd_ = -1;
    bool bound_ = false;
};

class dmx_test : public ::testing::Test {
protected:
    void SetUp() override {
        kvn_shell::set_engine_time(0.0);
        reset_error_session();
        config_store->remove_section("/dmxmappings/");
        config_store->set_int("/io/base/", "maxqueue", 10);
        config_store->set_bool("/io/dmx/artnet/", "open_artnet", false);
        config_store->set_bool("/io/dmx/", "log_dmx_input", false);
        receivers = std::make_unique<kvn_io_receivers>(services, *config_store);
        dmx = std::make_unique<kvn_iodmx>(*receivers, [this] { return starting_up.load(); });
    }
    void TearDown() override {
        dmx.reset();
        receivers.reset();
        config_store->set_bool("/io/dmx/artnet/", "open_artnet", false);
    }

    void load_lines(const std::vector<TiXmlElement>& lines) {
        TiXmlElement section("config0");
        for (const TiXmlElement& line : lines) section.InsertEndChild(line);
        dmx->build_mapping_ui(section);
    }
    void hand(int universe_index, const kvn_iodmx::universe_record& record) {
        dmx->on_dmx_universe(universe_index, record.data());
    }
    // The posted events so far, then forgotten.
    std::vector<std::string> take_events() {
        std::lock_guard lock(services.mutex);
        std::vector<std::string> taken;
        taken.swap(services.forwarded);
        return taken;
    }
    std::size_t event_count() {
        std::lock_guard lock(services.mutex);
        return services.forwarded.size();
    }
    int logged(const std::string& part) const {
        int count = 0;
        for (const kvn_test::log_record& record : log.records())
            if (record.text.find(part) != std::string::npos) ++count;
        return count;
    }
    // Opens Art-Net on 127.0.0.1 with the given ports.
    bool open_artnet(int first_universe = 1, int universe_count = 1, bool receive_local = true) {
        config_store->set_bool("/io/dmx/artnet/", "open_artnet", true);
        config_store->set_string("/io/dmx/artnet/", "networkinterface", "127.0.0.1");
        config_store->set_bool("/io/dmx/artnet/", "receive_local", receive_local);
        config_store->set_int("/io/dmx/artnet/", "firstuniverse", first_universe);
        config_store->set_int("/io/dmx/artnet/", "universe_count", universe_count);
        config_store->set_int("/io/dmx/artnet/", "subnet", 0);
        config_store->set_string("/io/dmx/artnet/", "shortname", "KVN test");
        config_store->set_string("/io/dmx/artnet/", "longname", "KVN test node on loopback");
        return dmx->open_artnet();
    }

    kvn_test::scratch_config config_store;
    kvn_test::log_recorder log;
    kvn_io_test::recording_services services;
    std::atomic<bool> starting_up{false};
    std::unique_ptr<kvn_io_receivers> receivers;
    std::unique_ptr<kvn_iodmx> dmx;
};

}  // namespace kvn_dmx_test
