// The OSC Command cell: the value string as the editor splits and joins
// it, the bundle a UDP socket on 127.0.0.1 receives, the defaults the last
// edit leaves for new cells, and a message too large for the packet buffer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <osc/OscReceivedElements.h>

#include <string>
#include <variant>
#include <vector>

#include "kvn_playlist_fixture.h"
#include "net/osc/kvn_osc_packet_buffers.h"
#include "net/osc/kvn_osc_sender.h"
#include "playlist/cells/kvn_osc_value_pairs.h"
#include "playlist/cells/kvn_playlistitem_io.h"
#include "playlist/cells/kvn_playlistitem_send_osc.h"

namespace kvn_playlist_test {
namespace {

using PlaylistOscValuesTest = ::testing::Test;

// Converts to UTF-8 standard strings so that the result compares directly with the expected
// vectors.
std::vector<std::string> strings_of(const wxArrayString& array) {
    std::vector<std::string> texts;
    for (const wxString& text : array) texts.push_back(text.utf8_string());
    return texts;
}

TEST(PlaylistOscValuesTest, TheValueStringSplitsIntoPairsAndJoinsBack) {
    struct pair_row {
        const char* values;
        std::vector<std::string> entries;
        const char* joined;  // join_value_pairs of the entries
    };
    // Items are taken two at a time as type and value. A lone type gains its comma, so "s" becomes
    // "s,". Splitting keeps ",1" as an entry, and only joining drops it, so that row does not come
    // back unchanged.
    const pair_row rows[] = {
        {"f,0.5", {"f,0.5"}, "f,0.5"},
        {"f,0.5,i,3,s,go", {"f,0.5", "i,3", "s,go"}, "f,0.5,i,3,s,go"},
        {"i,", {"i,"}, "i,"},
        {"s", {"s,"}, "s,"},
        {"", {}, ""},
        {",1,i,2", {",1", "i,2"}, "i,2"},  // an entry without a type is left out
    };
    for (const pair_row& row : rows) {
        const wxArrayString entries = split_value_pairs(row.values);
        EXPECT_EQ(strings_of(entries), row.entries) << row.values;
        EXPECT_EQ(join_value_pairs(entries), row.joined) << row.values;
    }
    wxArrayString reordered = split_value_pairs("f,0.5,i,3");
    // An entry holds type and value together, so swapping two entries moves whole pairs.
    std::swap(reordered[0], reordered[1]);
    EXPECT_EQ(join_value_pairs(reordered), "i,3,f,0.5");
    wxArrayString removed = split_value_pairs("f,0.5,i,3");
    removed[0] = ",0.5";  // the row's "X" empties its type
    EXPECT_EQ(join_value_pairs(removed), "i,3");
}

// A UDP socket on 127.0.0.1 at a port of the system's choosing.
class udp_listener {
public:
    // Binding happens here, so a datagram sent before receive() is called waits in the socket's
    // queue. That lets a test call action() first and read afterwards on the same thread.
    udp_listener() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // Zeroed, so the port is 0, which asks the system for a free one; getsockname then writes
        // the chosen port into this same structure.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~udp_listener() { ::close(fd_); }
    // The destructor closes the descriptor, so a copy would close it a second time.
    udp_listener(const udp_listener&) = delete;
    udp_listener& operator=(const udp_listener&) = delete;
    int port() const { return port_; }
    // The next datagram, empty after timeout_ms without one.
    std::vector<char> receive(int timeout_ms = 2000) const {
        pollfd wait{fd_, POLLIN, 0};
        // Zero means the time ran out and a negative value an error; both count as no datagram.
        if (::poll(&wait, 1, timeout_ms) <= 0) return {};
        // Larger than the biggest UDP payload, so no datagram is cut short.
        std::vector<char> bytes(65536);
        const ssize_t got = ::recv(fd_, bytes.data(), bytes.size(), 0);
        // A failed recv returns -1, which has to become 0 before the cast to an unsigned size.
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return bytes;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

using osc_argument = std::variant<float, int, std::string>;

// The defaults stand for "no bundle": zero elements and an empty address, which the tests'
// expectations do not match.
struct received_bundle {
    std::uint64_t time_tag = 0;
    std::size_t elements = 0;
    std::string address;
    std::vector<osc_argument> arguments;
};

// Copies everything out of the packet, so the result stays valid after a temporary passed as bytes
// is gone. Only the first element is read as a message; the element count is kept separately so
// that a test can check there is just one.
received_bundle read_bundle(const std::vector<char>& bytes) {
    received_bundle read;
    const osc::ReceivedPacket packet(bytes.data(), static_cast<osc::osc_bundle_element_size_t>(bytes.size()));
    if (!packet.IsBundle()) return read;
    const osc::ReceivedBundle bundle(packet);
    read.time_tag = bundle.TimeTag();
    read.elements = static_cast<std::size_t>(bundle.ElementCount());
    const osc::ReceivedMessage message(*bundle.ElementsBegin());
    read.address = message.AddressPattern();
    for (auto it = message.ArgumentsBegin(); it != message.ArgumentsEnd(); ++it) {
        // An argument of another type is left out, and the list then comes out shorter than
        // expected.
        if (it->IsFloat()) read.arguments.emplace_back(it->AsFloat());
        if (it->IsInt32()) read.arguments.emplace_back(static_cast<int>(it->AsInt32()));
        if (it->IsString()) read.arguments.emplace_back(std::string(it->AsString()));
    }
    return read;
}

// Follows a cell's values through the real sender to a socket on the loopback address and back
// through read_bundle(). The sender belongs to the fixture, while services holds only a raw
// pointer to it. Each test therefore gets a new sender and listener.
class PlaylistOscCellTest : public playlist_fixture {
protected:
    // The base has to run first, as cfg is used right after it. The section is removed before a
    // cell exists, so that new cells do not depend on what it held.
    void SetUp() override {
        playlist_fixture::SetUp();
        cfg->remove_section("/windows/misc/playlistgrid/plitemdefault/");
        sender = std::make_unique<kvn_osc_sender>(*cfg);
        services.sender = sender.get();
    }
    // Takes the pointer out of services before the sender is destroyed, so nothing can reach a
    // dead object while the base is torn down.
    void TearDown() override {
        services.sender = nullptr;
        sender.reset();
        playlist_fixture::TearDown();
    }
    // Sets the port field directly, because apply_port() would also change the selected cells and
    // the default of later ones.
    kvn_playlistitem_send_osc& osc_cell(std::uint32_t column = 0, std::uint32_t cue = 0) {
        grid().set_new_item(kvn_pack_position(column, cue), 15);
        auto& cell = dynamic_cast<kvn_playlistitem_send_osc&>(*grid().get_item(kvn_pack_position(column, cue)));
        cell.udp_port = listener.port();
        return cell;
    }

    udp_listener listener;
    std::unique_ptr<kvn_osc_sender> sender;
};

TEST_F(PlaylistOscCellTest, ANewCellSendsOneBundleWithOneMessageOfItsArguments) {
    auto& cell = osc_cell();
    EXPECT_EQ(cell.udp_hostname, "127.0.0.1");
    EXPECT_EQ(cell.udp_adresspattern, "/kvn/render");
    EXPECT_EQ(cell.value_string, "f,0.5");
    cell.action();
    const received_bundle first = read_bundle(listener.receive());
    // The time tag is the plain millisecond count of the frame clock. Equality needs the clock to
    // give the same value here as during the action.
    EXPECT_EQ(first.time_tag, static_cast<std::uint64_t>(kvn_frame_clock_ms()));
    EXPECT_EQ(first.elements, 1u);
    EXPECT_EQ(first.address, "/kvn/render");
    EXPECT_EQ(first.arguments, std::vector<osc_argument>{0.5f});

    struct values_row {
        const char* values;
        std::vector<osc_argument> arguments;
    };
    // A value that does not fit its type still gives an argument: "i,3.7" is cut to 3, "i," gives
    // 0 and "f,abc" gives 0.0. An unknown type such as x gives none. The variant also compares the
    // type, so an int 3 would not equal a float 3.
    const std::vector<values_row> rows = {
        {"f,0.5,i,3,s,go", {0.5f, 3, std::string("go")}},
        {"i,3.7", {3}},
        {"i,", {0}},
        {"s,", {std::string()}},
        {"x,1", {}},
        {"f,abc", {0.0f}},
        {"", {}},
    };
    for (const values_row& row : rows) {
        cell.value_string = row.values;
        cell.action();
        // One receive for each action keeps the queue empty, so a row never reads its
        // predecessor's bundle.
        const received_bundle sent = read_bundle(listener.receive());
        // Tells a message without arguments, as for "x,1" or an empty string, from one that never
        // arrived.
        EXPECT_EQ(sent.address, "/kvn/render") << row.values;
        EXPECT_EQ(sent.arguments, row.arguments) << row.values;
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistOscCellTest, WithoutAnOscObjectNothingIsSentOrReported) {
    auto& cell = osc_cell();
    services.sender = nullptr;
    cell.action();
    // A passing run waits out the whole timeout, so it is kept short.
    EXPECT_TRUE(listener.receive(100).empty());
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistOscCellTest, TheLastEditBecomesTheDefaultOfNewCellsAndReachesTheSelection) {
    grid().resize(3, 1);
    auto& first = osc_cell(0, 0);
    auto& second = osc_cell(1, 0);
    auto& third = osc_cell(2, 0);
    // A value of its own shows that an edit copies just the edited field, not the whole cell.
    second.udp_adresspattern = "/second";
    grid().select_position(kvn_pack_position(0, 0));
    grid().toggle_selection(grid().get_item(kvn_pack_position(1, 0)));
    first.apply_port(9001);
    first.apply_hostname("127.0.0.9");
    EXPECT_EQ(second.udp_port, 9001);
    EXPECT_EQ(second.udp_hostname, "127.0.0.9");
    EXPECT_EQ(second.udp_adresspattern, "/second") << "fields not edited stay";
    EXPECT_EQ(third.udp_port, listener.port()) << "a cell outside the selection stays";
    first.apply_adresspattern("/a/b");
    // Index 0 appends type i with an empty value: "f,0.5" becomes "f,0.5,i,". Index 2, used below,
    // appends type s.
    first.add_value(0);
    EXPECT_EQ(first.value_string, "f,0.5,i,");
    EXPECT_EQ(second.value_string, "f,0.5,i,");

    // Replaces the item third referred to, so third must not be used from here on.
    auto& fresh = dynamic_cast<kvn_playlistitem_send_osc&>(*grid().set_new_item(kvn_pack_position(2, 0), 15));
    EXPECT_EQ(fresh.udp_adresspattern, "/a/b");
    EXPECT_EQ(fresh.udp_hostname, "127.0.0.9");
    EXPECT_EQ(fresh.udp_port, 9001);
    EXPECT_EQ(fresh.value_string, "f,0.5,i,");
    // An element without a value string takes the default too.
    fresh.load_xml(parse("<PlaylistItemSendOSC UdpPort=\"9002\"/>").get(), 0);
    EXPECT_EQ(fresh.value_string, "f,0.5,i,");

    first.value_string.clear();
    first.add_value(2);
    EXPECT_EQ(first.value_string, "s,") << "no leading comma on an empty value string";
}

TEST_F(PlaylistOscCellTest, AMessageBeyondTheBufferSendsNothingAndTheOtherColumnsStillAct) {
    grid().resize(2, 1);
    auto& cell = osc_cell(0, 0);
    // The text alone is 16 characters longer than the buffer, so it cannot fit whatever the
    // address and header add.
    cell.value_string = "s," + wxString(osc_packet_capacity(*cfg) + 16, 'x');
    auto& io = dynamic_cast<kvn_playlistitem_io&>(*grid().set_new_item(kvn_pack_position(1, 0), 5));
    io.io_command = "keyboard (space)";
    grid().set_cue_pointer(0);
    grid().play_func(false);
    EXPECT_TRUE(listener.receive(200).empty());
    // Column and cue are reported counting from 1, so position (0, 0) reads 1/1.
    EXPECT_TRUE(logged("PL011: Cue action failed at 1/1: "));
    // The second column's command shows that the failure in the first did not end the cue.
    EXPECT_EQ(services.events, std::vector<std::string>{"keyboard (space)"});
}

}  // namespace
}  // namespace kvn_playlist_test
