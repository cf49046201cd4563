// kvn_osc_io_broadcast: every IO event a receiver posts goes, with
// /osc/broadcast/ timesync on, to the other machines as a simulated event:
// a bundle (time tag: the frame clock in ms) holding "/kvn/io/simulate"
// with one string, "<receiver> <keys> <value %f> <mode>" (mode "fix",
// "increment", "decrement" or "none"), sent to the broadcast address on the
// receive port. Machines apply such events without forwarding them again.
//
// Threads: any (the posting thread); the bundle is built in that thread's
// packet buffer and sent under the sender's lock.
#pragma once
#include <cstdint>
#include <string>

class kvn_config;
class kvn_osc_sender;

class kvn_osc_io_broadcast {
public:
    // The sender and the store outlive the object.
    kvn_osc_io_broadcast(kvn_osc_sender& sender, kvn_config& config) : sender_(sender), config_(config) {}

    // False when timesync is off or the text did not fit a packet.
    bool send(const std::string& receiver_name, const std::string& key_text, float value, std::int32_t mode);

    static std::string event_text(const std::string& receiver_name, const std::string& key_text, float value,
                                  std::int32_t mode);

private:
    kvn_osc_sender& sender_;
    kvn_config& config_;
};
