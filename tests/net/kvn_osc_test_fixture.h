// What the OSC object tests share: a throw-away home with the OSC settings
// pointed at 127.0.0.1, a real widget registry with probe widgets under
// addresses, a log recorder, the OSC object itself and a pump that runs its
// per-frame work until something happened (always bounded).
#pragma once
#include <gtest/gtest.h>

#include <lo/lo.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "net/kvn_loopback_osc.h"
#include "net/osc/kvn_osc.h"
#include "net/osc/kvn_osc_targets.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/kvn_widget_test_support.h"

namespace kvn_test {

using namespace std::chrono_literals;

// Runs a real kvn_osc against local sockets and a real widget registry, and takes apart what it
// sends. SetUp writes the common settings, a test adds its own, and start() then builds the
// object; port(), the send helpers and the pump need that object. Incoming messages go out from
// the peer socket and end in a widget or a test's hook through fake_osc_targets, while pump_until
// repeats process() on the test's thread. In the other direction, decode_bundle turns a bundle's
// bytes into plain vectors that a test can compare.
inline constexpr int loopback_address_setting = 0x7F000001;  // 127.0.0.1 in host order

// A bundle of messages the program sent, decoded with liblo.
struct decoded_osc_message {
    std::string path;
    // One OSC type letter for each argument, in message order. The vectors below split the values
    // by kind and lose the order between kinds; an argument of a kind they do not hold, such as
    // 'i', shows only here.
    std::string types;
    std::vector<std::string> strings;
    std::vector<std::int64_t> int64s;
    std::vector<float> floats;
    std::vector<std::vector<char>> blobs;
};
struct decoded_bundle {
    std::size_t size = 0;
    std::uint64_t time_tag = 0;
    std::vector<decoded_osc_message> messages;
};

// Reads the bytes as one unsigned number, highest byte first: 00 00 01 02 gives 258. At most 8
// bytes fit, and the caller makes sure they exist. Without the cast to unsigned char, a byte from
// 0x80 up could be sign-extended and overwrite the higher bits.
inline std::uint64_t big_endian(const char* at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(at[i]);
    return v;
}

// Reads the 16 byte header, which is the name and then the time tag, and walks the elements after
// it, each behind its 4 byte length. Bad input adds a test failure and returns what was decoded so
// far, so a caller still has to check the message count.
inline decoded_bundle decode_bundle(const std::vector<char>& bytes) {
    decoded_bundle out;
    out.size = bytes.size();
    if (bytes.size() < 16 || std::string(bytes.data(), 7) != "#bundle") {
        ADD_FAILURE() << "not a bundle";
        return out;
    }
    out.time_tag = big_endian(bytes.data() + 8, 8);
    for (std::size_t pos = 16; pos + 4 <= bytes.size();) {
        const auto size = static_cast<std::size_t>(big_endian(bytes.data() + pos, 4));
        char* element = const_cast<char*>(bytes.data() + pos + 4);
        int error = 0;
        lo_message m = lo_message_deserialise(element, size, &error);
        if (!m) {
            ADD_FAILURE() << "undecodable element " << error;
            return out;
        }
        decoded_osc_message message;
        // The path is read from the raw element, because the liblo message holds only types and
        // arguments.
        message.path = lo_get_path(element, static_cast<ssize_t>(size));
        message.types = lo_message_get_types(m);
        // These pointers lead into memory the message owns, so every value kept is copied out
        // before lo_message_free().
        lo_arg** argv = lo_message_get_argv(m);
        for (std::size_t i = 0; i < message.types.size(); ++i) {
            switch (message.types[i]) {
                case 's': message.strings.push_back(argument_text(argv[i])); break;
                case 'h': message.int64s.push_back(argument_as<std::int64_t>(argv[i])); break;
                case 'f': message.floats.push_back(argument_as<float>(argv[i])); break;
                case 'b': {
                    const auto n = static_cast<std::size_t>(lo_blob_datasize(reinterpret_cast<lo_blob>(argv[i])));
                    const char* data = static_cast<const char*>(lo_blob_dataptr(reinterpret_cast<lo_blob>(argv[i])));
                    message.blobs.emplace_back(data, data + n);
                    break;
                }
                default: break;
            }
        }
        lo_message_free(m);
        out.messages.push_back(std::move(message));
        // Steps over the length and the element: one of 20 bytes at 16 moves pos to 40.
        pos += 4 + size;
    }
    return out;
}

// The OSC object's targets for tests: widget addresses resolve through the
// widget registry of the test; every other call goes to the function a test
// set, and does nothing (answers nothing) without one.
class fake_osc_targets : public kvn_osc_targets {
public:
    kvn_osc_address_delivery deliver_to_address(const kvn_osc_received_message& message,
                                                const std::string& message_id) override {
        kvn_wptr<kvn_widget> widget;
        {
            // Lives only for the lookup. The inner block ends it before receive_osc() runs, and
            // widget is declared outside so that the result outlasts the block.
            kvn_addresscontext_ref context;
            if (kvn_widgetregistry* registry = kvn_app_context::current().registry())
                widget = registry->resolve_address(wxString::FromUTF8(message.address()));
        }
        if (!widget) return kvn_osc_address_delivery::unresolved;
        return widget->receive_osc(message, message_id) ? kvn_osc_address_delivery::taken
                                                        : kvn_osc_address_delivery::refused;
    }
    void tuio_message(const kvn_osc_received_message& message) override {
        if (on_tuio_message) on_tuio_message(message);
    }
    void simulate_events(const std::string& events) override {
        if (on_simulate_events) on_simulate_events(events);
    }
    void midi_timecode(const std::vector<std::int32_t>& words) override {
        if (on_midi_timecode) on_midi_timecode(words);
    }
    void load_showfile(const std::string& path, const std::string&) override {
        if (on_load_showfile) on_load_showfile(path);
    }
    void load_keystone_file(const std::string& path) override {
        if (on_load_keystone_file) on_load_keystone_file(path);
    }
    void load_tracks_xml(TiXmlElement& track) override {
        if (on_load_tracks_xml) on_load_tracks_xml(track);
    }
    bool save_current_track_xml(TiXmlElement& track) override {
        if (!on_save_current_track_xml) return false;
        on_save_current_track_xml(track);
        return true;
    }
    void register_addresses(const std::string& prefix, std::map<std::string, float>& values) override {
        if (on_register_addresses) on_register_addresses(prefix, values);
    }
    // Has no hook, so a test cannot see these calls.
    void publish_play_state(const std::string&, std::map<std::string, float>&) override {}
    std::int64_t media_memory_counter() override { return memory_counter; }
    std::pair<int, int> render_size() override { return size_of_render; }
    int clip_sync_track_count() override { return clip_tracks; }
    int clip_sync_layer_count() override { return clip_layers; }
    // An empty slot answers nullopt, and the counts are set apart from the map. With 1 track, 2
    // layers and only {1, 2} filled, slot (1, 1) gives nothing and a master reports one clip.
    std::optional<kvn_osc_clip_state> clip_state(int track, int layer) override {
        const auto found = clips.find({track, layer});
        if (found == clips.end()) return std::nullopt;
        return found->second;
    }

    // Each override tests its hook before the call, because calling an empty std::function throws.
    std::function<void(const kvn_osc_received_message&)> on_tuio_message;
    std::function<void(const std::string&)> on_simulate_events;
    std::function<void(const std::vector<std::int32_t>&)> on_midi_timecode;
    std::function<void(const std::string&)> on_load_showfile;
    std::function<void(const std::string&)> on_load_keystone_file;
    std::function<void(TiXmlElement&)> on_load_tracks_xml;
    std::function<void(TiXmlElement&)> on_save_current_track_xml;
    std::function<void(const std::string&, std::map<std::string, float>&)> on_register_addresses;
    std::int64_t memory_counter = 0;
    std::pair<int, int> size_of_render{0, 0};
    // The clips a master reports, by (track, layer) from 1.
    int clip_tracks = 0;
    int clip_layers = 0;
    std::map<std::pair<int, int>, kvn_osc_clip_state> clips;
};

class osc_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        kvn_shell::set_engine_time(1000.0);
        kvn_shell::set_shutting_down(false);
        registry = std::make_unique<kvn_widgetregistry>();
        config->set_bool("/osc/", "receive", true);
        config->set_int("/osc/receiving/", "address", loopback_address_setting);
        config->set_int("/osc/receiving/", "port", 0);
        config->set_string("/osc/sending/", "address", "127.0.0.1");
        config->set_int("/osc/sending/", "port", replies.port());
        config->set_string("/osc/sendingreply/", "address", "127.0.0.1");
        config->set_int("/osc/sendingreply/", "port", replies.port());
        config->set_string("/osc/broadcast/", "address", "127.0.0.1");
    }
    // The OSC object goes first, as it works with the targets, settings and widgets. The widgets
    // go before the registry that holds their addresses.
    void TearDown() override {
        osc.reset();
        widgets.clear();
        registry.reset();
    }

    // A probe widget registered under address.
    probe_widget& widget_at(const std::string& address) {
        widgets.push_back(std::make_unique<probe_widget>(2));
        registry->register_address(widgets.back()->self(), wxString::FromUTF8(address));
        // The vector holds pointers, so this reference stays good when later calls make it grow.
        // It ends with TearDown.
        return *widgets.back();
    }

    kvn_osc& start(kvn_osc::options options = {}) {
        // A second call builds the new object before the old one is destroyed, so for a moment
        // both exist.
        osc = std::make_unique<kvn_osc>(targets, *config, std::move(options));
        return *osc;
    }
    int port() const { return osc->receive_port().value_or(-1); }

    // Runs frames until done() holds or the limit passed; whether it held.
    bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 3s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // At least one frame runs, even with a limit of zero. done() is asked before the
            // clock, so a condition met in the last frame still counts as success.
            osc->process();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(2ms);
        }
    }
    // A few frames, for things that must not happen.
    void pump_for(std::chrono::milliseconds span) {
        pump_until([] { return false; }, span);
    }

    void send_raw(const std::vector<char>& bytes) { peer.send_to(port(), bytes); }
    void send_lo(const char* path, const std::function<void(lo_message)>& build) {
        lo_message m = lo_message_new();
        build(m);
        send_raw(serialise(m, path));
        lo_message_free(m);
    }

    int log_count(wxLogLevel level, const std::string& prefix) const {
        const auto lines = log.texts(level);
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
    std::vector<std::string> log_lines_with(const std::string& part) const {
        std::vector<std::string> found;
        for (const auto& record : log.records())
            if (record.text.find(part) != std::string::npos) found.push_back(record.text);
        return found;
    }

    // Members end in reverse order: the OSC object before the targets, registry, sockets and
    // settings it was given, and the home folder last.
    temp_home home;
    scratch_config config;
    log_recorder log;
    loopback_udp_socket replies;
    loopback_udp_socket peer;
    std::unique_ptr<kvn_widgetregistry> registry;
    std::vector<std::unique_ptr<probe_widget>> widgets;
    fake_osc_targets targets;
    std::unique_ptr<kvn_osc> osc;
};

}  // namespace kvn_test
