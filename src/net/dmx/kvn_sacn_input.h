// kvn_sacn_input: DMX over sACN (E1.31) into the DMX receiver. Opening
// binds UDP port 5568 (SO_REUSEADDR) on every local address, joins the
// multicast group 239.255.hi.lo of each mapped universe and of universe
// discovery on every multicast interface, and starts one receive thread
// that waits in poll() on the socket and a wake-up pipe, with a time-out
// only as long as the next source loss, sampling end or expiry. What the
// thread does with datagrams is kvn_sacn_receiver's.
//
// The mapping list (setting "sacn_universe_mapping") is read two entries
// at a time: sACN universe, DMX receiver universe counted from 1; a last
// single entry is ignored. A pair whose sACN universe is outside 1..63999
// is dropped with "sACN receive error:". Log lines of opening:
//   "sACN open:OK" or "sACN open:" + why the socket could not be had;
//   "sACN receive: listen on universe (KVN)/(sACN)<receiver>/<sACN>" per pair.
//
// Threads: open, close and destroy on one thread (the GUI thread); the
// sink is called on the receive thread; the counts from any thread while
// no open or close runs.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/dmx/kvn_sacn_receiver.h"
#include "net/kvn_wake_pipe.h"

class kvn_config;
class kvn_dmx_universe_sink;

class kvn_sacn_input {
public:
    // config: the store open() reads, which outlives the object. port: 5568;
    // tests may pass another. now_ms: a steady clock in milliseconds (tests
    // pass their own).
    kvn_sacn_input(kvn_dmx_universe_sink& sink, kvn_config& config, std::uint16_t port = kvn_sacn_packet::port,
                   std::function<std::int64_t()> now_ms = {});
    ~kvn_sacn_input();
    kvn_sacn_input(const kvn_sacn_input&) = delete;
    kvn_sacn_input& operator=(const kvn_sacn_input&) = delete;

    // (Re)opens from the configuration store's "/io/dmx/sacn/" settings.
    // False only when sACN is wanted and the socket could not be had.
    bool open();
    // (Re)opens with these settings.
    bool open(bool wanted, const std::vector<int>& mapping_list);
    void close();
    bool is_open() const { return thread_.joinable(); }

    // The pairs of a mapping list; pairs with an sACN universe outside
    // 1..63999 are logged and left out.
    static std::vector<kvn_sacn_mapping> read_mappings(const std::vector<int>& mapping_list);

    // Datagrams dropped as malformed and universes handed to the sink since
    // the last opening (0 while closed).
    std::uint64_t malformed_count() const;
    std::uint64_t handed_count() const;

private:
    bool open_socket(std::string& why);
    void join_groups(const std::vector<kvn_sacn_mapping>& mappings);
    void run();
    void receive_waiting_datagrams(std::uint8_t* buffer);
    void close_descriptors();

    kvn_dmx_universe_sink& sink_;
    kvn_config& config_;
    std::uint16_t port_;
    std::function<std::int64_t()> now_ms_;
    std::unique_ptr<kvn_sacn_receiver> receiver_;
    int socket_ = -1;
    kvn_wake_pipe wake_;
    std::thread thread_;
};
