// The OSC side of the widget tests, built on liblo: a received message that
// went through real OSC bytes, and a replier that builds the reply bundle as
// the OSC object does and keeps its bytes, plus a decoder for them.
#pragma once
#include <lo/lo.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "control/kvn_osc_received_message.h"
#include "control/kvn_osc_replier.h"
#include "control/kvn_osc_reply.h"
#include "control/kvn_osc_reply_sender.h"

namespace kvn_test {

// An argument as liblo decoded it. OSC aligns arguments to 4 bytes only,
// less than the lo_arg union needs: its bytes are copied, never read through
// the union.
template <typename T>
T argument_as(const lo_arg* argument) {
    T value;
    std::memcpy(&value, argument, sizeof value);
    return value;
}

inline const char* argument_text(const lo_arg* argument) { return reinterpret_cast<const char*>(argument); }

inline std::vector<char> serialise(lo_message m, const char* path) {
    std::size_t size = lo_message_length(m, path);
    std::vector<char> bytes(size);
    lo_message_serialise(m, path, bytes.data(), &size);
    return bytes;
}

// A message decoded from the bytes of one built with liblo, answered
// through the replier and reply sender given (none by default).
class lo_received_message : public kvn_osc_received_message {
public:
    // build adds the arguments to a fresh liblo message.
    template <typename Build>
    lo_received_message(std::string path, Build&& build, kvn_osc_replier* replier = nullptr,
                        kvn_osc_reply_sender* reply_sender = nullptr)
        : path_(std::move(path)), replier_(replier), reply_sender_(reply_sender) {
        lo_message out = lo_message_new();
        build(out);
        bytes_ = serialise(out, path_.c_str());
        lo_message_free(out);
        int result = 0;
        message_ = lo_message_deserialise(bytes_.data(), bytes_.size(), &result);
        if (!message_) throw std::runtime_error("liblo could not read back the message");
    }
    ~lo_received_message() override { lo_message_free(message_); }
    lo_received_message(const lo_received_message&) = delete;
    lo_received_message& operator=(const lo_received_message&) = delete;

    kvn_osc_replier* replier() const override { return replier_; }
    kvn_osc_reply_sender* reply_sender() const override { return reply_sender_; }
    std::string address() const override { return path_; }
    std::size_t argument_count() const override { return static_cast<std::size_t>(lo_message_get_argc(message_)); }
    char type_tag(std::size_t index) const override {
        if (index >= argument_count()) throw std::out_of_range("no such OSC argument");
        return lo_message_get_types(message_)[index];
    }
    double number_value(std::size_t index) const override {
        const lo_arg* a = lo_message_get_argv(message_)[index];
        switch (type_tag(index)) {
            case 'i': return argument_as<std::int32_t>(a);
            case 'h': return static_cast<double>(argument_as<std::int64_t>(a));
            case 'f': return argument_as<float>(a);
            case 'd': return argument_as<double>(a);
            default: throw std::runtime_error("wrong argument type");
        }
    }
    std::string string_value(std::size_t index) const override {
        if (type_tag(index) != 's') throw std::runtime_error("wrong argument type");
        return argument_text(lo_message_get_argv(message_)[index]);
    }

private:
    std::string path_;
    kvn_osc_replier* replier_;
    kvn_osc_reply_sender* reply_sender_;
    std::vector<char> bytes_;
    lo_message message_ = nullptr;
};

// Builds "/kvn/reply" [id] address clock ... in a bundle time-tagged with
// the clock, as the OSC object's reply does; keeps every finished packet.
class lo_replier : public kvn_osc_replier {
public:
    explicit lo_replier(std::int64_t frame_clock) : clock_(frame_clock) {}
    ~lo_replier() override {
        if (open_.message) lo_message_free(open_.message);
    }

    kvn_osc_reply& begin_reply(const kvn_osc_received_message& message, const std::string& id) override {
        if (open_.message) lo_message_free(open_.message);
        open_.message = lo_message_new();
        if (!id.empty()) lo_message_add_string(open_.message, id.c_str());
        lo_message_add_string(open_.message, message.address().c_str());
        lo_message_add_int64(open_.message, clock_);
        return open_;
    }

    void finish_reply(kvn_osc_reply& reply) override {
        if (&reply != &open_ || !open_.message) throw std::logic_error("finishing a reply that was not begun");
        lo_timetag tag{static_cast<std::uint32_t>(clock_ >> 32), static_cast<std::uint32_t>(clock_)};
        lo_bundle bundle = lo_bundle_new(tag);
        lo_bundle_add_message(bundle, "/kvn/reply", open_.message);
        std::size_t size = lo_bundle_length(bundle);
        std::vector<char> bytes(size);
        lo_bundle_serialise(bundle, bytes.data(), &size);
        lo_bundle_free_recursive(bundle);  // frees the message too
        open_.message = nullptr;
        sent.push_back(std::move(bytes));
    }

    std::vector<std::vector<char>> sent;

private:
    struct reply : kvn_osc_reply {
        lo_message message = nullptr;
        void append_float(float value) override { lo_message_add_float(message, value); }
        void append_string(const std::string& text) override { lo_message_add_string(message, text.c_str()); }
        void append_int32(std::int32_t value) override { lo_message_add_int32(message, value); }
        void append_bool(bool value) override {
            if (value)
                lo_message_add_true(message);
            else
                lo_message_add_false(message);
        }
        // liblo has no RGBA argument: the four bytes travel as a MIDI
        // argument, which has the same size.
        void append_rgba(std::uint32_t value) override {
            std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                                     static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
            lo_message_add_midi(message, bytes);
        }
        // liblo writes no array tags: the array's items stand as they are.
        void begin_array() override {}
        void end_array() override {}
        // The bundle header (16 bytes), the element size (4) and the message.
        std::size_t packet_size() const override { return 20 + lo_message_length(message, "/kvn/reply"); }
    };

    std::int64_t clock_;
    reply open_;
};

// One decoded reply bundle holding one message.
struct decoded_reply {
    std::uint64_t time_tag = 0;
    std::string path;
    std::string types;
    std::vector<std::string> strings;  // the string arguments in order
    std::vector<std::int64_t> int64s;
    std::vector<std::int32_t> int32s;
    std::vector<float> floats;
    std::vector<std::vector<std::uint8_t>> blobs;
};

inline std::uint32_t big_endian_u32(const char* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return lo_otoh32(v);
}

inline decoded_reply decode_reply(std::vector<char> bytes) {
    decoded_reply out;
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "#bundle\0", 8) != 0) throw std::runtime_error("no bundle");
    out.time_tag = (static_cast<std::uint64_t>(big_endian_u32(&bytes[8])) << 32) | big_endian_u32(&bytes[12]);
    const std::uint32_t size = big_endian_u32(&bytes[16]);
    if (20 + size != bytes.size()) throw std::runtime_error("bundle holds more or less than one message");
    char* element = bytes.data() + 20;
    out.path = lo_get_path(element, size);
    int result = 0;
    lo_message m = lo_message_deserialise(element, size, &result);
    if (!m) throw std::runtime_error("liblo could not read the reply message");
    out.types = lo_message_get_types(m);
    lo_arg** argv = lo_message_get_argv(m);
    for (std::size_t i = 0; i < out.types.size(); ++i) {
        switch (out.types[i]) {
            case 's': out.strings.emplace_back(argument_text(argv[i])); break;
            case 'i': out.int32s.push_back(argument_as<std::int32_t>(argv[i])); break;
            case 'h': out.int64s.push_back(argument_as<std::int64_t>(argv[i])); break;
            case 'f': out.floats.push_back(argument_as<float>(argv[i])); break;
            case 'b': {
                const auto* data = reinterpret_cast<const std::uint8_t*>(argv[i]) + 4;
                out.blobs.emplace_back(data, data + argument_as<std::int32_t>(argv[i]));
                break;
            }
            default: break;
        }
    }
    lo_message_free(m);
    return out;
}

}  // namespace kvn_test
