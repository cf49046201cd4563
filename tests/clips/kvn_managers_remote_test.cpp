// The track manager's and the layer manager's remote control on real
// tracks: what their OSC messages select and clear, their "info" replies as
// the OSC object writes them (bytes read back with liblo), the values they
// publish and the active track's layers sent and received as XML.
#include <gtest/gtest.h>

#include <lo/lo.h>
#include <tinyxml.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "clips/layers/kvn_layermanager_fixture.h"
#include "net/osc/kvn_osc_packet_buffers.h"
#include "net/osc/kvn_osc_replies.h"
#include "net/osc/kvn_osc_sender.h"
#include "startup/kvn_osc_address_examples.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/kvn_lo_osc_fakes.h"

namespace kvn_layermanager_test {
namespace {

using kvn_test::lo_received_message;

// A message to address built by liblo from floats and strings.
struct mgr_osc_argument {
    // `number` is read when this is 'f'; with another tag mgr_message_to adds `text`, so a
    // mistyped tag goes out as a string instead of failing.
    char tag;  // 'f' or 's'
    float number = 0.0f;
    // Borrowed, so the characters must live until mgr_message_to has built the message; the tests
    // pass literals.
    const char* text = "";
};
mgr_osc_argument mgr_number(float value) { return {'f', value, ""}; }
mgr_osc_argument mgr_text(const char* value) { return {'s', 0.0f, value}; }

// The caller owns the message. Tests dereference the result inside the receive_osc call, where the
// temporary lives until the whole expression ends, so the widget can read it throughout.
std::unique_ptr<lo_received_message> mgr_message_to(const std::string& address,
                                                    std::vector<mgr_osc_argument> arguments) {
    return std::make_unique<lo_received_message>(address, [&](lo_message m) {
        for (const mgr_osc_argument& a : arguments) {
            if (a.tag == 'f')
                lo_message_add_float(m, a.number);
            else
                lo_message_add_string(m, a.text);
        }
    });
}

// The OSC object's own reply writer; the packets it would send are kept.
class mgr_kept_replies : public kvn_osc_replies {
public:
    mgr_kept_replies() : kvn_osc_replies(sender) {}
    // Copies the bytes, so the kept packet does not depend on the caller's buffer after the call.
    void send_reply(const char* packet, std::size_t size) override { sent.emplace_back(packet, packet + size); }

    // Declared before `sender`, which is built from *config: members are constructed in this order
    // and destroyed in reverse.
    kvn_test::scratch_config config;
    kvn_osc_sender sender{*config};
    std::vector<std::vector<char>> sent;
};

// The "info" reply of widget as the OSC object sends it.
std::vector<char> mgr_info_reply(kvn_widget& widget, const std::string& address) {
    mgr_kept_replies replies;
    // The same object goes in twice, as the reply writer and as the sender, so what the widget
    // answers ends up in replies.sent.
    lo_received_message query(
        address, [](lo_message m) { lo_message_add_string(m, "info"); }, &replies, &replies);
    EXPECT_TRUE(widget.receive_osc(query, ""));
    // Throws because the ASSERT_ macros need a function returning void. The text differs from
    // "Null pointer", so a test that expects that error cannot mistake a missing reply for it.
    if (replies.sent.size() != 1) throw std::runtime_error("no single reply");
    return replies.sent.front();
}

// An OSC string ends in at least one NUL and fills whole groups of four bytes: length 3 gives 4,
// length 4 gives 8, length 6 gives 8.
std::size_t mgr_padded(std::size_t length) { return (length + 4) / 4 * 4; }

void mgr_put_string(std::vector<char>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    // After the insert out.size() already counts the text, so what is added is the padding:
    // "layer0" has 6 bytes and gets 8 - 6 = 2 NULs.
    out.resize(out.size() + mgr_padded(text.size()) - text.size(), '\0');
}

// Highest byte first, as OSC wants it: 3 becomes 00 00 00 03. A negative int converts modulo 2^32
// and so keeps its two's complement bytes.
void mgr_put_int32(std::vector<char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// One OSC message, written out by hand: address, type tags, argument bytes.
std::vector<char> mgr_osc_message_bytes(const std::string& address, const std::string& tags,
                                        const std::vector<char>& data) {
    std::vector<char> out;
    mgr_put_string(out, address);
    // The comma counts towards the padding: ",shisis" is 7 characters and takes 8 bytes.
    mgr_put_string(out, "," + tags);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The reply's message without its bundle (header, time tag and size).
std::vector<char> mgr_message_of(const std::vector<char>& bundle) {
    // The length test comes first so that memcmp and the + 20 stay inside the vector. The 20 bytes
    // are 8 of "#bundle" with its NUL, 8 of time tag and 4 of message size; dropping them keeps
    // the time tag out of the byte comparisons.
    if (bundle.size() < 20 || std::memcmp(bundle.data(), "#bundle\0", 8) != 0) throw std::runtime_error("no bundle");
    return {bundle.begin() + 20, bundle.end()};
}

// The leading arguments of every reply: the address asked and the clock.
std::vector<char> mgr_reply_head(const std::string& address, std::vector<char>& data) {
    // Appends to data, which the callers go on filling with the arguments of their own reply; they
    // use data itself and not the returned copy.
    mgr_put_string(data, address);
    // Read after the reply was written, so the byte comparison needs the frame clock to give the
    // same value both times. The value is widened as a signed number, then written as the high and
    // the low half of the 64-bit 'h' argument.
    const auto clock = static_cast<std::uint64_t>(static_cast<std::int64_t>(kvn_frame_clock_ms32()));
    mgr_put_int32(data, static_cast<std::uint32_t>(clock >> 32));
    mgr_put_int32(data, static_cast<std::uint32_t>(clock));
    return data;
}

// The bundle with the array tags [ and ] taken out of its message's type
// tags (they carry no bytes), which liblo reads; the tags are checked
// byte for byte elsewhere.
std::vector<char> mgr_without_array_tags(const std::vector<char>& bundle) {
    // With the layer manager's reply, "/kvn/reply" pads to 12 bytes, so the tags start at 12.
    // ",shisis[FTFFFFFF]" is 17 characters in 20 bytes; without the brackets it is 15 in 16. The
    // arguments move up by 4 bytes, so the message size must be written anew.
    std::vector<char> message = mgr_message_of(bundle);
    const std::size_t tags_at = mgr_padded(std::strlen(message.data()));
    const std::string tags(message.data() + tags_at);
    std::string kept;
    for (char c : tags)
        if (c != '[' && c != ']') kept += c;
    // Keeps "#bundle" and the time tag; the old size in bytes 16 to 19 is left behind.
    std::vector<char> out(bundle.begin(), bundle.begin() + 16);
    std::vector<char> rebuilt(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(tags_at));
    mgr_put_string(rebuilt, kept);
    // Skips by the length of the old tags. The length of `kept` could be a group of four shorter,
    // and the end of the old tag string would then be read as arguments.
    rebuilt.insert(rebuilt.end(), message.begin() + static_cast<std::ptrdiff_t>(tags_at + mgr_padded(tags.size())),
                   message.end());
    mgr_put_int32(out, static_cast<std::uint32_t>(rebuilt.size()));
    out.insert(out.end(), rebuilt.begin(), rebuilt.end());
    return out;
}

// The slots of track that hold a layer.
int mgr_layers_on(const kvn_track& track) {
    int count = 0;
    for (int slot = 0; slot < track.slot_count(); ++slot)
        if (track.get_layer(static_cast<unsigned>(slot))) ++count;
    return count;
}

// Other exception types pass through to the test. The fallback text makes a call that returns
// quietly fail the comparison with a readable message.
std::string mgr_runtime_error_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no exception";
}

using ManagersRemote = layermanager_test;

TEST_F(ManagersRemote, TrackManagerNumbersSelectByFractionOrByNumber) {
    struct row {
        float value;
        int selected;
    };
    // Below 1 the value is a fraction of the two tracks: 0.49 * 2 = 0.98 gives index 0, 0.999 * 2
    // = 1.998 gives index 1. From 1 upwards it is a track number counted from 1, so 1 gives index
    // 0 and 2 gives index 1.
    for (const row& r : {row{0.5f, 1}, row{0.49f, 0}, row{2.0f, 1}, row{1.0f, 0}, row{0.999f, 1}}) {
        // Starts from the other track, so a message that changes nothing fails the row.
        tracks->select_track(r.selected == 0 ? 1 : 0);
        EXPECT_TRUE(tracks->receive_osc(*mgr_message_to("/kvn/trackmanager", {mgr_number(r.value)}), "")) << r.value;
        EXPECT_EQ(tracks->active_track_index(), r.selected) << r.value;
    }

    // Created after the loop, so the exact list of messages below covers the zero case alone.
    kvn_test::log_recorder log;
    tracks->select_track(1);
    // Zero is taken as a number, not as a fraction: 0 - 1 = -1 is out of bounds. The message still
    // counts as handled.
    EXPECT_TRUE(tracks->receive_osc(*mgr_message_to("/kvn/trackmanager", {mgr_number(0.0f)}), ""));
    EXPECT_EQ(tracks->active_track_index(), 1) << "0 names no track";
    EXPECT_EQ(log.texts(wxLOG_Message), (std::vector<std::string>{"Selected track index out of bounds: -1"}));
}

TEST_F(ManagersRemote, TrackManagerSelectsByNameInAnyCaseAndCountsAnUnreadableNameAsHandled) {
    EXPECT_TRUE(
        tracks->receive_osc(*mgr_message_to("/kvn/trackmanager", {mgr_text("SELECT"), mgr_text("track2")}), ""));
    EXPECT_EQ(tracks->active_track_index(), 1);
    // Track index 1 is active, so a name wrongly read as track 1 would show as index 0. The
    // command ignores case but the name does not: "Track1" selects nothing.
    for (const char* name : {"layer1", "track", "track1x", "Track1"}) {
        EXPECT_TRUE(tracks->receive_osc(*mgr_message_to("/kvn/trackmanager", {mgr_text("select"), mgr_text(name)}), ""))
            << name;
        EXPECT_EQ(tracks->active_track_index(), 1) << name << " selects nothing";
    }
    // A missing name gives false, unlike the unreadable names above, which give true.
    EXPECT_FALSE(tracks->receive_osc(*mgr_message_to("/kvn/trackmanager", {mgr_text("select")}), ""))
        << "select without a name goes to the widget base";
    EXPECT_FALSE(tracks->receive_osc(*mgr_message_to("/kvn/trackmanager", {mgr_text("nothing")}), ""));
    // With a message identifier the first argument is skipped.
    EXPECT_TRUE(
        tracks->receive_osc(*mgr_message_to("/kvn/trackmanager", {mgr_text("MSGID7"), mgr_number(1.0f)}), "MSGID7"));
    // 1.0 is track number 1, index 0; the track was at index 1 before, so the number behind the
    // identifier must have been used.
    EXPECT_EQ(tracks->active_track_index(), 0);
}

TEST_F(ManagersRemote, TrackManagerClearInAnyCaseEmptiesEveryTrack) {
    place(0);
    place(3);
    // Puts a clip on the track that is not active, so clearing the active track alone would not
    // pass.
    tracks->place_clip(make_clip(), 1, 2);
    ASSERT_EQ(mgr_layers_on(track(0)), 2);
    ASSERT_EQ(mgr_layers_on(track(1)), 1);
    EXPECT_TRUE(tracks->receive_osc(*mgr_message_to("/kvn/trackmanager", {mgr_text("Clear")}), ""));
    EXPECT_EQ(mgr_layers_on(track(0)), 0);
    EXPECT_EQ(mgr_layers_on(track(1)), 0);
}

TEST_F(ManagersRemote, LayerManagerNumbersSelectOnTheActiveTrack) {
    // The slots need layers, because selecting an empty slot leaves no selection.
    fill(0);
    struct row {
        float value;
        int selected;
    };
    // The same rule as for tracks, with eight slots: 0.3 * 8 = 2.4 gives index 2 and 0.5 * 8 gives
    // 4, while the numbers 3 and 8 give 2 and 7.
    for (const row& r : {row{0.3f, 2}, row{0.5f, 4}, row{3.0f, 2}, row{8.0f, 7}}) {
        // No row expects index 0, so each one has to move the selection.
        tracks->select_layer(0);
        EXPECT_TRUE(layers->receive_osc(*mgr_message_to("/kvn/layermanager", {mgr_number(r.value)}), "")) << r.value;
        EXPECT_EQ(track(0).get_selected_layer_index(), r.selected) << r.value;
    }
    tracks->select_layer(5);
    // Both are handled and leave the selection alone; index 5 is a value that neither could
    // produce by accident.
    for (float nothing : {0.0f, -1.0f}) {
        EXPECT_TRUE(layers->receive_osc(*mgr_message_to("/kvn/layermanager", {mgr_number(nothing)}), "")) << nothing;
        EXPECT_EQ(track(0).get_selected_layer_index(), 5) << nothing << " does nothing";
    }
    // Names count from 1, so "layer4" is index 3. A name with the wrong word, such as "track4"
    // below, is handled but selects nothing.
    EXPECT_TRUE(
        layers->receive_osc(*mgr_message_to("/kvn/layermanager", {mgr_text("Select"), mgr_text("layer4")}), ""));
    EXPECT_EQ(track(0).get_selected_layer_index(), 3);
    EXPECT_TRUE(
        layers->receive_osc(*mgr_message_to("/kvn/layermanager", {mgr_text("select"), mgr_text("track4")}), ""));
    EXPECT_EQ(track(0).get_selected_layer_index(), 3);
    EXPECT_EQ(mgr_layers_on(track(1)), 0) << "the other track stays as it was";

    EXPECT_TRUE(layers->receive_osc(*mgr_message_to("/kvn/layermanager", {mgr_text("CLEAR")}), ""));
    EXPECT_EQ(mgr_layers_on(track(0)), 0);
}

TEST_F(ManagersRemote, WithoutAnActiveTrackTheLayerManagerThrowsNullPointer) {
    // The qualified call runs the base class's setValue and skips any override in the track
    // manager, so the value is stored without a track being selected.
    tracks->kvn_widget::setValue(1.0f);  // the track count, which names no track
    ASSERT_FALSE(tracks->get_active_track());
    // One message for each way in: a number, a clear and a select by name. Each needs the active
    // track and must stop there.
    for (const auto& arguments : std::vector<std::vector<mgr_osc_argument>>{
             {mgr_number(0.5f)}, {mgr_text("clear")}, {mgr_text("select"), mgr_text("layer1")}}) {
        EXPECT_EQ(
            mgr_runtime_error_of([&] { layers->receive_osc(*mgr_message_to("/kvn/layermanager", arguments), ""); }),
            "Null pointer");
    }
    EXPECT_EQ(mgr_runtime_error_of([&] { mgr_info_reply(*layers, "/kvn/layermanager"); }), "Null pointer");
    TiXmlElement element("Track");
    EXPECT_EQ(mgr_runtime_error_of([&] { tracks->store_active_track_layers(element); }), "Null pointer");
    EXPECT_EQ(mgr_runtime_error_of([&] { tracks->load_active_track_xml(element); }), "Null pointer");
}

}  // namespace

// Three tracks with the second active.
class ManagersReply : public layermanager_test {
protected:
    // Calls tracks_environment::SetUp directly instead of layermanager_test::SetUp, since the
    // track count has to be in the settings before the track manager is constructed.
    void SetUp() override {
        tracks_environment::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be checked
        // before its objects are used.
        if (HasFatalFailure()) return;
        (*cfg)->set(kvn_settings::windows_misc_track_count, 3);
        tracks = std::make_unique<kvn_trackmanager>(services);
        // The layer manager is given *tracks, so the track manager must exist first.
        layers = std::make_unique<kvn_layermanager>(services, *tracks);
        ASSERT_EQ(tracks->track_count(), 3);
        tracks->select_track(1);
    }
};

TEST_F(ManagersReply, TrackManagerAnswersWithTheActiveTrackAndTheTrackNames) {
    const std::vector<char> reply = mgr_info_reply(*tracks, "/kvn/trackmanager");
    std::vector<char> data;
    mgr_reply_head("/kvn/trackmanager", data);
    // The active track has index 1. The number counts from 1 and is 2, while the name after it
    // carries the index itself, "track1"; the list of names counts from 1 again.
    mgr_put_int32(data, 2);
    mgr_put_string(data, "track1");
    mgr_put_int32(data, 3);
    // A comma follows every name, the last one too.
    mgr_put_string(data, "track1,track2,track3,");
    EXPECT_EQ(mgr_message_of(reply), mgr_osc_message_bytes("/kvn/reply", "shisis", data));

    const kvn_test::decoded_reply decoded = kvn_test::decode_reply(reply);
    EXPECT_EQ(decoded.types, "shisis");
    EXPECT_EQ(decoded.int32s, (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(decoded.strings, (std::vector<std::string>{"/kvn/trackmanager", "track1", "track1,track2,track3,"}));
}

TEST_F(ManagersReply, LayerManagerAnswersWithTheSelectionTheNamesAndTheChainedSlots) {
    const kvn_wptr<kvn_layer> first = place(0);
    const kvn_wptr<kvn_layer> second = place(1);
    // Chains the layer in slot 1, which is the T in second place of the flags [FTFFFFFF].
    second->Chain.setValue(1.0f);
    tracks->select_layer(0);
    ASSERT_EQ(track(1).get_selected_layer_index(), 0);

    const std::vector<char> reply = mgr_info_reply(*layers, "/kvn/layermanager");
    std::vector<char> data;
    mgr_reply_head("/kvn/layermanager", data);
    mgr_put_int32(data, 0);
    mgr_put_string(data, "layer0");
    mgr_put_int32(data, 8);
    mgr_put_string(data, "layer1,layer2,layer3,layer4,layer5,layer6,layer7,layer8,");
    // The eight flags live in the type tags and carry no argument bytes, so data ends after the
    // names.
    EXPECT_EQ(mgr_message_of(reply), mgr_osc_message_bytes("/kvn/reply", "shisis[FTFFFFFF]", data));

    const kvn_test::decoded_reply decoded = kvn_test::decode_reply(mgr_without_array_tags(reply));
    EXPECT_EQ(decoded.types, "shisisFTFFFFFF");
    EXPECT_EQ(decoded.int32s, (std::vector<std::int32_t>{0, 8}));
    EXPECT_EQ(decoded.strings[1], "layer0");
}

TEST_F(ManagersReply, LayerManagerNamesNoSelectionByItsUnsignedIndex) {
    tracks->select_layer(5);  // an empty slot: no selection
    ASSERT_EQ(track(1).get_selected_layer_index(), -33);
    const std::vector<char> reply = mgr_info_reply(*layers, "/kvn/layermanager");
    const kvn_test::decoded_reply decoded = kvn_test::decode_reply(mgr_without_array_tags(reply));
    ASSERT_EQ(decoded.int32s.size(), 2u);
    EXPECT_EQ(decoded.int32s[0], -33);
    // The index -33 converted to an unsigned 32-bit number: 4294967296 - 33 = 4294967263. The
    // integer argument before it keeps the sign.
    EXPECT_EQ(decoded.strings[1], "layer4294967263");
}

TEST_F(ManagersReply, ValuesNameTheTrackManagerAndItsTracksUnderThePrefix) {
    std::map<std::string, float> values;
    tracks->collect_values("/kvn/", values);
    // Asserted first, because operator[] in the next check would insert a missing key with the
    // value 0.
    ASSERT_EQ(values.count("/kvn/trackmanager"), 1u);
    EXPECT_FLOAT_EQ(values["/kvn/trackmanager"], tracks->get_value());
    EXPECT_EQ(tracks->active_track_index(), 1);
    for (int n = 1; n <= tracks->track_count(); ++n)
        EXPECT_EQ(values.count("/kvn/track/" + std::to_string(n) + "/"), 1u) << n;
}

TEST_F(ManagersReply, TheActiveTracksLayersGoOutAndComeBackWithoutChange) {
    place(0);
    place(2);
    TiXmlDocument document;
    // LinkEndChild hands the node to its parent, so the document frees both elements and the test
    // must not delete them.
    auto* root = new TiXmlElement("KovantaPatch_V2_0");
    document.LinkEndChild(root);
    auto* element = new TiXmlElement("Track");
    root->LinkEndChild(element);
    tracks->store_active_track_layers(*element);
    EXPECT_NE(element->FirstChildElement(), nullptr) << "the layers are written";
    // Printing to text and parsing it again sends the layers through real XML rather than the
    // element tree they were stored in.
    TiXmlPrinter printer;
    document.Accept(&printer);

    TiXmlDocument received;
    received.Parse(printer.CStr());
    const TiXmlElement* track_element = received.FirstChildElement("KovantaPatch_V2_0")->FirstChildElement("Track");
    ASSERT_NE(track_element, nullptr);
    tracks->load_active_track_xml(*track_element);
    // The track still held its layers when the XML was loaded, so a count of 2 shows that loading
    // neither doubled nor lost one.
    EXPECT_EQ(mgr_layers_on(track(1)), 2);
    EXPECT_TRUE(track(1).get_layer(0));
    EXPECT_TRUE(track(1).get_layer(2));
    EXPECT_EQ(mgr_layers_on(track(0)), 0);
}

// Every address of the example table that names a track, a layer, a clip or
// one of the managers resolves once a clip plays in the active track's
// selected layer; the effects in a clip's slots come with effect packs.
TEST_F(ManagersReply, TheExampleTablesTrackLayerAndClipAddressesResolve) {
    tracks->enter_addresses(*registry);
    layers->enter_addresses(*registry);
    place(0);
    // Selects the slot that holds the clip, since some addresses go through the active track's
    // selected layer.
    tracks->select_layer(0);
    kvn_addresscontext_ref context;
    int checked = 0;
    for (const wxString& entry : kvn_osc_address_examples) {
        const std::string address = entry.utf8_string();
        // rfind with position 0 can match at the start alone, so this is a test for the prefix.
        const bool ours =
            address == "/kvn/trackmanager" || address == "/kvn/layermanager" || address.rfind("/kvn/track/", 0) == 0;
        const bool effect_slot =
            address.find("/clip/effect/") != std::string::npos || address.ends_with("/clip/effect");
        if (!ours || effect_slot) continue;
        ++checked;
        EXPECT_TRUE(registry->resolve_address(entry)) << address << " names nothing";
        EXPECT_TRUE(registry->resolve_address(entry.Lower())) << address << " in lower case names nothing";
    }
    // Guards the filter above: without the count, a loop that skipped every entry would pass. It
    // has to follow changes to the table's track, layer and clip addresses.
    EXPECT_EQ(checked, 28);
}

}  // namespace kvn_layermanager_test
