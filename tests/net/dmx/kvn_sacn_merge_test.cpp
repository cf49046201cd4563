// The merge of the sources of one sACN universe and the source detector,
// driven with datagrams and a fake clock through the receiver.
#include <gtest/gtest.h>
#include <wx/log.h>

#include <algorithm>
#include <memory>

#include "kvn_sacn_test_packets.h"
#include "net/dmx/kvn_sacn_input.h"
#include "net/dmx/kvn_sacn_receiver.h"
#include "support/kvn_test_env.h"

namespace {

using kvn_test::sacn_data;
using bytes_t = std::vector<std::uint8_t>;

class SacnReceiver : public testing::Test {
protected:
    // A new receiver begins its own 1500 ms sampling period at the current time, while the sink
    // keeps what earlier receivers handed on.
    void make(const std::vector<kvn_sacn_mapping>& mappings) {
        receiver = std::make_unique<kvn_sacn_receiver>(sink, mappings, [this] { return now; });
    }

    void send(const sacn_data& data) { send(data.bytes()); }
    void send(const bytes_t& bytes) { receiver->on_datagram(bytes.data(), bytes.size(), 0x7F000001, 5568); }

    // A source of universe 1 that sends as many slots as `levels` holds.
    static sacn_data source(std::uint8_t n, std::uint8_t priority, const bytes_t& levels, std::uint8_t sequence = 0) {
        // The CID made from n is the source's identity, so the same n continues the same source.
        // Its next packet needs a new sequence number, since a repeated one is dropped.
        sacn_data data;
        data.cid = kvn_test::sacn_cid_of(n);
        data.name = "source " + std::to_string(n);
        data.priority = priority;
        data.sequence = sequence;
        data.slots = levels;
        return data;
    }

    std::size_t handed() const { return sink.count(); }
    bytes_t last_levels(std::size_t count = 4) const {
        if (sink.count() == 0) return {};
        const auto last = sink.last();
        return bytes_t(last.record.begin(), last.record.begin() + count);
    }
    std::vector<std::string> lines() const {
        wxLog::FlushActive();
        return log.texts(wxLOG_Message);
    }

    kvn_test::log_recorder log;
    kvn_test::recording_universe_sink sink;
    std::int64_t now = 10000;
    std::unique_ptr<kvn_sacn_receiver> receiver;
};

TEST_F(SacnReceiver, SamplingGathersSourcesThenHandsOnTheMerge) {
    make({{1, 0}});
    send(source(1, 100, {10, 10}));
    now += 1000;
    send(source(2, 150, {20, 20}));
    EXPECT_EQ(handed(), 0u) << "nothing is handed on while sampling";
    // Sampling runs from 10000 to 11500 and the clock stands at 11000, so 500 ms remain; the
    // argument is the upper limit of the answer.
    EXPECT_EQ(receiver->wait_ms(1000), 500);
    now += 499;
    receiver->on_time();
    EXPECT_EQ(handed(), 0u);
    now += 1;
    receiver->on_time();
    ASSERT_EQ(handed(), 1u);
    EXPECT_EQ(last_levels(3), (bytes_t{20, 20, 0})) << "the higher priority wins, unsourced slots are 0";
    EXPECT_EQ(sink.all().back().universe_index, 0);
    receiver->on_time();
    EXPECT_EQ(handed(), 1u) << "time alone hands nothing on again";
}

TEST_F(SacnReceiver, PrioritiesPerSlotPrioritiesAndTies) {
    make({{1, 0}});
    now += 1500;
    send(source(1, 100, {10, 10, 10, 10}));
    send(source(2, 150, {20, 20, 20}));
    EXPECT_EQ(last_levels(), (bytes_t{20, 20, 20, 10})) << "slot 4 only has the lower source";
    send(source(3, 150, {30, 5, 30}));
    EXPECT_EQ(last_levels(), (bytes_t{30, 20, 30, 10})) << "equal priorities take the highest level";

    // Source 2's per-slot priorities: slot 1 at 200, slot 2 not sourced,
    // slot 3 at 50, and more than 200 counting as 200.
    sacn_data priorities = source(2, 150, {200, 0, 50, 255}, 1);
    priorities.start_code = 0xDD;
    send(priorities);
    // Source 3 counts at 150 throughout. Slot 1: source 2 at 200 wins with 20. Slot 2: source 2 is
    // out, which leaves 5 from source 3. Slot 3: 50 loses to 150, giving 30. Slot 4: source 2 has
    // a priority but sent no level there, so source 1's 10 stays.
    EXPECT_EQ(last_levels(), (bytes_t{20, 5, 30, 10}));
    // They lapse after 2.5 s without one; source 2 then counts at 150 again.
    now += 2000;
    // Refreshes the levels of all three sources at 2000 ms, so that at 2500 ms only the per-slot
    // priorities have lapsed and no source is lost. Source 2 goes on with sequence 2, as its
    // priority packet used 1 from the same count.
    send(source(1, 100, {10, 10, 10, 10}, 1));
    send(source(2, 150, {20, 20, 20}, 2));
    send(source(3, 150, {30, 5, 30}, 1));
    EXPECT_EQ(last_levels(), (bytes_t{20, 5, 30, 10}));
    now += 500;
    const std::size_t before = handed();
    receiver->on_time();
    EXPECT_EQ(handed(), before + 1);
    EXPECT_EQ(last_levels(), (bytes_t{30, 20, 30, 10}));
}

TEST_F(SacnReceiver, LossAndTerminationEndSourcesAndTheLastLevelsHold) {
    make({{1, 0}});
    now += 1500;
    send(source(1, 100, {10}));
    send(source(2, 150, {20}));
    EXPECT_EQ(last_levels(1), bytes_t{20});
    now += 2000;
    // Keeps source 1 alive. Source 2 was last heard 2000 ms ago, so its loss is due 500 ms from
    // here.
    send(source(1, 100, {11}, 1));
    EXPECT_EQ(last_levels(1), bytes_t{20});
    now += 499;
    receiver->on_time();
    EXPECT_EQ(last_levels(1), bytes_t{20}) << "2.499 s of silence is not a loss";
    now += 1;
    receiver->on_time();
    EXPECT_EQ(last_levels(1), bytes_t{11}) << "source 2 lost after 2.5 s";

    // The ending packet carries level 99, which must not reach the sink: the termination ends the
    // source and its slots are not merged.
    sacn_data ended = source(1, 100, {99}, 2);
    ended.options = kvn_sacn_packet::option_terminated;
    const std::size_t before = handed();
    send(ended);
    now += 5000;
    receiver->on_time();
    EXPECT_EQ(handed(), before) << "the last source ended: the levels hold";
    EXPECT_EQ(receiver->wait_ms(1000), 1000) << "nothing left to time";

    // Priority 200 is above that of the sources before it, so a preview that was merged would show
    // at once.
    sacn_data preview = source(4, 200, {77}, 0);
    preview.options = kvn_sacn_packet::option_preview;
    send(preview);
    EXPECT_EQ(handed(), before) << "preview data is ignored";
    send(source(1, 100, {12}, 3));
    EXPECT_EQ(last_levels(1), bytes_t{12}) << "an ended source comes back as a new one";
}

TEST_F(SacnReceiver, SequenceNumbersUpToNineteenBehindAreDropped) {
    struct row {
        std::uint8_t last, next;
        bool taken;
    };
    // The step from last to next is taken as a signed 8-bit number, and the packet is dropped when
    // it lies from -19 to 0. 10 to 247 is 237, that is -19: dropped. 10 to 246 is -20: taken. 250
    // to 5 wraps to +11: taken. 0 to 128 is -128: taken.
    const row rows[] = {{10, 11, true},  {10, 10, false}, {10, 9, false},  {10, 247, false},
                        {10, 246, true}, {250, 5, true},  {5, 250, false}, {0, 128, true}};
    for (const row& r : rows) {
        // A fresh receiver for each row, as the sequence number left by the row before would
        // otherwise decide whether the first packet is taken.
        make({{1, 0}});
        now += 1500;
        send(source(1, 100, {1}, r.last));
        send(source(1, 100, {2}, r.next));
        EXPECT_EQ(last_levels(1), bytes_t{static_cast<std::uint8_t>(r.taken ? 2 : 1)})
            << int(r.last) << " then " << int(r.next);
    }
}

TEST_F(SacnReceiver, MappingsFeedTheirReceiverUniverses) {
    struct row {
        std::vector<int> list;
        std::uint16_t sent_universe;
        std::vector<int> indexes;  // receiver universes handed, in order
    };
    // A list holds pairs of sACN universe and receiver universe, the latter counted from 1 and
    // handed on as an index from 0. A 9 without a partner maps nothing, a universe listed twice
    // feeds both of its receiver universes, and the pairs with 0 and 64000 are skipped without
    // losing the pair after them.
    const row rows[] = {
        {{1, 1, 2, 2, 3, 3, 4, 4}, 3, {2}},
        {{7, 1, 9}, 7, {0}},
        {{7, 1, 9}, 9, {}},
        {{7, 5}, 7, {4}},
        {{7, 1, 7, 2}, 7, {0, 1}},
        {{0, 1, 64000, 2, 5, 3}, 5, {2}},
    };
    for (const row& r : rows) {
        kvn_test::recording_universe_sink fresh;
        now += 1;
        kvn_sacn_receiver mapped(fresh, kvn_sacn_input::read_mappings(r.list), [this] { return now; });
        now += 1500;
        sacn_data data = source(1, 100, {42});
        data.universe = r.sent_universe;
        const bytes_t bytes = data.bytes();
        mapped.on_datagram(bytes.data(), bytes.size(), 0x7F000001, 5568);
        std::vector<int> indexes;
        for (const auto& h : fresh.all()) {
            indexes.push_back(h.universe_index);
            EXPECT_EQ(h.record[0], 42);
        }
        EXPECT_EQ(indexes, r.indexes) << "universe " << r.sent_universe;
    }
    const std::vector<std::string> texts = lines();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "sACN receive error:universe 0 is outside 1..63999"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "sACN receive error:universe 64000 is outside 1..63999"), 1);
}

TEST_F(SacnReceiver, SourcesBeyondSixtyFourOnAUniverseAreRefused) {
    make({{1, 0}});
    now += 1500;
    // Sources 0 to 63 fill the 64 places. Source 200 has the higher priority, so its 99 would show
    // if it were merged.
    for (int n = 0; n < 64; ++n) send(source(static_cast<std::uint8_t>(n), 100, {1}));
    send(source(200, 200, {99}));
    EXPECT_EQ(last_levels(1), bytes_t{1});
    send(source(201, 200, {99}));
    const std::vector<std::string> errors = log.texts(wxLOG_Error);
    // Two sources were refused but one line is expected: the error is not repeated for each.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Error:sACN: more than 64 sources on universe 1; further sources are not merged");
    // Source 0 last sent sequence 0, so its ending packet needs 1; with 0 it would be dropped and
    // no place freed.
    sacn_data ended = source(0, 100, {1}, 1);
    ended.options = kvn_sacn_packet::option_terminated;
    send(ended);
    send(source(200, 200, {99}));
    EXPECT_EQ(last_levels(1), bytes_t{99}) << "a place freed takes the next source";
}

TEST_F(SacnReceiver, DiscoveryLogsSourcesAddedAndExpiredWithTheCount) {
    make({});
    const auto a = kvn_test::sacn_cid_of(1);
    const auto b = kvn_test::sacn_cid_of(2);
    send(kvn_test::sacn_discovery(a, "Desk A", 0, 0, {1, 2}));
    send(kvn_test::sacn_discovery(b, "Desk B", 0, 1, {3}));
    now += 5000;
    send(kvn_test::sacn_discovery(a, "Desk A", 0, 0, {1, 2}));  // unchanged: no line
    // Page 1 is the last page and completes the list begun by page 0: {3} and {4} are joined to
    // {3, 4}.
    send(kvn_test::sacn_discovery(b, "Desk B", 1, 1, {4}));
    EXPECT_EQ(receiver->detector().universes_of(b), (std::vector<std::uint16_t>{3, 4}));
    send(kvn_test::sacn_discovery(b, "Desk B", 1, 1, {5}));  // a last page without its first
    EXPECT_EQ(receiver->detector().universes_of(b), (std::vector<std::uint16_t>{3, 4}));
    now += 15000;
    receiver->on_time();
    now += 5000;
    // Both sources were last heard at 5000 ms and expire after 20 s, which is now, so the wait is
    // 0. Had they already gone at the on_time() call 5 s earlier, nothing would be left to time
    // and the answer would be 1000.
    EXPECT_EQ(receiver->wait_ms(1000), 0);
    receiver->on_time();
    // The paired literals join without a space, as in sACN source expiredDesk A/1; the number
    // after the slash is the count of sources left.
    EXPECT_EQ(lines(), (std::vector<std::string>{"sACN source added, name Desk A count:1",
                                                 "sACN source added, name Desk B count:2",
                                                 "sACN source expired"
                                                 "Desk A/1",
                                                 "sACN source expired"
                                                 "Desk B/0"}));
    EXPECT_EQ(receiver->detector().count(), 0u);
}

TEST_F(SacnReceiver, TheDetectorFollowsAtMostItsLimitOfSources) {
    make({});
    for (std::size_t n = 0; n <= kvn_sacn_source_detector::source_limit; ++n) {
        kvn_test::sacn_cid cid = kvn_test::sacn_cid_of(static_cast<std::uint8_t>(n));
        // The helper takes only 8 bits, so n = 256 would repeat the CID of n = 0; the high byte
        // put here keeps all 1025 sources apart.
        cid[0] = static_cast<std::uint8_t>(n >> 8);
        send(kvn_test::sacn_discovery(cid, "fake", 0, 0, {1}));
    }
    EXPECT_EQ(receiver->detector().count(), kvn_sacn_source_detector::source_limit);
    EXPECT_EQ(log.texts(wxLOG_Error),
              (std::vector<std::string>{
                  "Error:sACN: more than 1024 sources announce universes; further sources are not followed"}));
}

TEST_F(SacnReceiver, MalformedDatagramsAreLoggedOnceASecondPerSender) {
    make({{1, 0}});
    const bytes_t junk(100, 0);
    send(junk);
    send(junk);
    now += 1000;
    send(junk);
    // Each broken packet counts, but a further line for the same sender needs 1000 ms since its
    // last one. The second packet is therefore silent, and the third packet's line reports it as 1
    // more.
    EXPECT_EQ(receiver->malformed_count(), 3u);
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "IO031: Malformed sACN packet from 127.0.0.1:5568 dropped: wrong preamble",
                           "IO031: Malformed sACN packet from 127.0.0.1:5568 dropped: wrong preamble (1 more from "
                           "this sender since its last line)"}));
}

}  // namespace
