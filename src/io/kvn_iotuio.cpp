/*
 * Turns OSC messages of touch cursors into IO events. The profile table sets the field order for
 * both sides: the constructor builds names and key pairs from it, and read_set walks it to match
 * arguments with fields. The two message kinds meet in sessions_: an alive message fills it, and a
 * later set message takes its tap index from there, so a set for an unlisted id posts nothing.
 */
#include "io/kvn_iotuio.h"

#include <cstdio>
#include <utility>

#include "control/kvn_osc_received_message.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_report.h"
#include "io/kvn_iomapline.h"

namespace {

struct tuio_profile {
    const char* name;
    std::vector<const char*> fields;  // the first is the session id
};

// In name order; the profile number is the place in this table.
const std::vector<tuio_profile>& profile_table() {
    // The fields stand in the order in which a set message carries its values, because read_set
    // pairs them by position. Their order also fixes the field numbers in the keys.
    static const std::vector<tuio_profile> table = {{"2Dcur", {"s", "x", "y", "X", "Y", "m"}}};
    return table;
}

const tuio_profile* find_profile(const std::string& name) {
    for (const tuio_profile& profile : profile_table())
        if (name == profile.name) return &profile;
    return nullptr;
}

// Both build_tap_names and read_set form names here; a received value finds its keys only because
// the two spell the name alike.
std::string tap_name(const std::string& profile, std::int32_t tap, const std::string& field) {
    char text[128];
    std::snprintf(text, sizeof text, "%s_Tap%02i_%s", profile.c_str(), static_cast<int>(tap), field.c_str());
    return text;
}

// The leading "/tuio/" of a profile's address.
constexpr std::size_t profile_address_prefix = 6;

}  // namespace

kvn_iotuio::kvn_iotuio(kvn_io_receivers& receivers) : kvn_iobase(receivers, "tuio", kvn_io_event::source_tuio) {
    build_tap_names();
}

kvn_iotuio::~kvn_iotuio() = default;

void kvn_iotuio::build_tap_names() {
    const std::int32_t count = config_.get(kvn_settings::io_tuio_max_tap_count);
    std::int32_t profile_number = 0;
    for (const tuio_profile& profile : profile_table()) {
        std::int32_t field_number = 0;
        for (const char* field : profile.fields) {
            // The session id gets no name and uses up no field number, so x is 0 and m is 4.
            if (std::string(field) == "s") continue;
            for (std::int32_t tap = 0; tap < count; ++tap) {
                const std::string name = tap_name(profile.name, tap, field);
                // Each profile has a block of 100 first keys. In profile 0, tap 3 with field y
                // gives (3, 1).
                const key_pair keys{100 * profile_number + tap, field_number};
                names_[name] = keys;
                keys_[keys.first][keys.second] = name;
                event_names_.push_back(name);
            }
            ++field_number;
        }
        ++profile_number;
    }
}

std::string kvn_iotuio::keys_to_text(std::int32_t keyA, std::int32_t keyB) const {
    const auto a = keys_.find(keyA);
    if (a == keys_.end()) return {};
    const auto b = a->second.find(keyB);
    return b == a->second.end() ? std::string() : b->second;
}

kvn_iobase::key_pair kvn_iotuio::text_to_keys(const std::string& text) const {
    const auto found = names_.find(text);
    if (found == names_.end()) return {kvn_iomapline::no_key, kvn_iomapline::no_key};
    return found->second;
}

void kvn_iotuio::parse_message(const kvn_osc_received_message& message) {
    if (message.argument_count() == 0) {
        KVN_ERROR("TUIO IO: no command found");
        return;
    }
    if (message.type_tag(0) != 's') return;
    const std::string command = message.string_value(0);
    if (command == "alive") {
        read_alive(message);
    } else if (command == "set") {
        read_set(message);
    }
}

void kvn_iotuio::read_alive(const kvn_osc_received_message& message) {
    // The new list replaces the old one whole, so ids it leaves out are unknown to later set
    // messages.
    sessions_.clear();
    // Argument 0 is the command, hence the minus one: "alive 12 15" maps 12 to tap 0 and 15 to tap
    // 1. Reading stops at the first argument that is not an integer.
    for (std::size_t i = 1; i < message.argument_count() && message.type_tag(i) == 'i'; ++i)
        sessions_[static_cast<std::int32_t>(message.number_value(i))] = static_cast<std::int32_t>(i - 1);
}

void kvn_iotuio::read_set(const kvn_osc_received_message& message) {
    if (message.argument_count() < 2) {
        KVN_INFO("TUIO IO: set command has no index");
        return;
    }
    if (message.type_tag(1) != 'i') {
        KVN_INFO("TUIO IO: set index is not a number");
        return;
    }
    const auto session = sessions_.find(static_cast<std::int32_t>(message.number_value(1)));
    if (session == sessions_.end()) {
        KVN_INFO("TUIO IO: Session ID (temporary object ID) unknown");
        return;
    }
    const std::int32_t tap = session->second;
    const std::string address = message.address();
    const std::string profile_name =
        address.size() > profile_address_prefix ? address.substr(profile_address_prefix) : std::string();
    const tuio_profile* profile = find_profile(profile_name);
    if (!profile || profile->fields.size() < 2) return;
    // Arguments 0 and 1 are the command and the session id, so argument 2 belongs to field 1, x.
    std::size_t argument = 2;
    for (std::size_t field = 1; field < profile->fields.size(); ++field, ++argument) {
        if (argument >= message.argument_count()) {
            KVN_ERROR("TUIO IO: set command missing values");
            return;
        }
        // Values are posted as they are read, so the fields before a wrong one have already gone
        // out.
        if (message.type_tag(argument) != 'f') {
            KVN_ERROR("TUIO IO: set command value is not a float");
            return;
        }
        const key_pair keys = text_to_keys(tap_name(profile_name, tap, profile->fields[field]));
        // A tap at or beyond the configured count has no name. Skipping it instead of returning
        // keeps the remaining arguments checked.
        if (keys.first == kvn_iomapline::no_key) continue;
        kvn_io_event event;
        event.value = static_cast<float>(message.number_value(argument));
        event.raw_value = event.value;
        event.mode = kvn_io_event::mode_fix;
        event.source = source();
        post_event(keys.first, keys.second, event);
    }
}
