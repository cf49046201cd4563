// A program of the OLA outside test (tests/app/kvn_dmx_ola_outside_test.sh),
// not a test of its own: run inside the test's network namespace, a real DMX
// receiver opens Art-Net on the address in KVN_ARTNET_PEER_INTERFACE and
// sends one queued block as a console repeats its universes (every 50 ms for
// KVN_ARTNET_PEER_SECONDS), while OLA on the other end of the namespace's
// link records what its Art-Net input receives.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "kvn_dmx_test_fixture.h"
#include "net/dmx/kvn_artnet_node.h"

namespace {

using kvn_dmx_test::dmx_test;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

class DmxArtnetPeerOutput : public dmx_test {};

TEST_F(DmxArtnetPeerOutput, SendsQueuedBlocksOnTheGivenInterface) {
    const std::string interface_address = environment("KVN_ARTNET_PEER_INTERFACE");
    const int seconds = std::atoi(environment("KVN_ARTNET_PEER_SECONDS").c_str());
    ASSERT_FALSE(interface_address.empty()) << "KVN_ARTNET_PEER_INTERFACE names the address to send from";
    ASSERT_GT(seconds, 0) << "KVN_ARTNET_PEER_SECONDS says how long to send";
    config_store->set_bool("/io/dmx/artnet/", "open_artnet", true);
    config_store->set_string("/io/dmx/artnet/", "networkinterface", interface_address);
    config_store->set_int("/io/dmx/artnet/", "firstuniverse", 1);
    config_store->set_int("/io/dmx/artnet/", "universe_count", 1);
    config_store->set_int("/io/dmx/artnet/", "subnet", 0);
    config_store->set_string("/io/dmx/artnet/", "shortname", "KVN peer test");
    ASSERT_TRUE(dmx->open_artnet());
    ASSERT_NE(dmx->artnet(), nullptr);

    // Universe 3: channels 1..3 at 11, 22, 33; a second block puts 200 on
    // channel 10 of the same universe.
    const std::vector<std::uint8_t> first{11, 22, 33};
    const std::vector<std::uint8_t> second{200};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        ASSERT_TRUE(dmx->queue_output(3, 0, static_cast<int>(first.size()), first.data()));
        ASSERT_TRUE(dmx->queue_output(3, 9, static_cast<int>(second.size()), second.data()));
        dmx->send_artnet_output();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace
