#include "control/kvn_osc_packet_writer.h"

#include <cstring>

namespace {

constexpr char osc_bundle_tag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};
constexpr const char* osc_reply_address = "/kvn/reply";

std::size_t osc_padded_four(std::size_t bytes) { return (bytes + 3) & ~static_cast<std::size_t>(3); }

}  // namespace

std::size_t kvn_osc_packet_writer::padded_string_size(std::size_t length) { return osc_padded_four(length + 1); }

std::size_t kvn_osc_packet_writer::padded_blob_size(std::size_t size) { return 4 + osc_padded_four(size); }

std::size_t kvn_osc_packet_writer::bundle_message_size(const std::string& address, std::size_t argument_count,
                                                       std::size_t argument_bytes) {
    // "#bundle", time tag, element size; address, type tags with the comma.
    return sizeof osc_bundle_tag + 8 + 4 + padded_string_size(address.size()) + padded_string_size(argument_count + 1) +
           argument_bytes;
}

char* kvn_osc_packet_writer::reserve(std::size_t bytes) {
    if (bytes > capacity_ - used_) throw kvn_osc_out_of_buffer();
    char* at = buffer_ + used_;
    std::memset(at, 0, bytes);
    used_ += bytes;
    return at;
}

void kvn_osc_packet_writer::put_u32(std::uint32_t value) {
    char* at = reserve(4);
    for (int i = 3; i >= 0; --i) {
        at[i] = static_cast<char>(value & 0xff);
        value >>= 8;
    }
}

void kvn_osc_packet_writer::put_u64(std::uint64_t value) {
    put_u32(static_cast<std::uint32_t>(value >> 32));
    put_u32(static_cast<std::uint32_t>(value));
}

void kvn_osc_packet_writer::begin_bundle_message(std::uint64_t time_tag, const std::string& address,
                                                 std::size_t argument_count) {
    std::memcpy(reserve(sizeof osc_bundle_tag), osc_bundle_tag, sizeof osc_bundle_tag);
    put_u64(time_tag);
    size_field_ = used_;
    put_u32(0);
    message_start_ = used_;
    std::memcpy(reserve(padded_string_size(address.size())), address.data(), address.size());
    char* tags = reserve(padded_string_size(argument_count + 1));
    tags[0] = ',';
    next_tag_ = static_cast<std::size_t>(tags - buffer_) + 1;
    tags_left_ = argument_count;
}

void kvn_osc_packet_writer::add_type_tag(char tag) {
    if (tags_left_ == 0) throw std::logic_error("more OSC arguments than announced");
    buffer_[next_tag_++] = tag;
    --tags_left_;
}

void kvn_osc_packet_writer::add_string(const std::string& text) {
    add_type_tag('s');
    std::memcpy(reserve(padded_string_size(text.size())), text.data(), text.size());
}

void kvn_osc_packet_writer::add_int64(std::int64_t value) {
    add_type_tag('h');
    put_u64(static_cast<std::uint64_t>(value));
}

void kvn_osc_packet_writer::add_blob(const void* data, std::size_t size) {
    add_type_tag('b');
    put_u32(static_cast<std::uint32_t>(size));
    if (size > 0) std::memcpy(reserve(osc_padded_four(size)), data, size);
}

std::size_t kvn_osc_packet_writer::end_bundle_message() {
    if (tags_left_ != 0) throw std::logic_error("fewer OSC arguments than announced");
    std::uint32_t element_size = static_cast<std::uint32_t>(used_ - message_start_);
    for (int i = 3; i >= 0; --i) {
        buffer_[size_field_ + static_cast<std::size_t>(i)] = static_cast<char>(element_size & 0xff);
        element_size >>= 8;
    }
    return used_;
}

void begin_osc_reply_packet(kvn_osc_packet_writer& writer, const std::string& received_address, const std::string& id,
                            std::int64_t time_ms, std::size_t extra_arguments) {
    const std::size_t header_arguments = id.empty() ? 2 : 3;
    writer.begin_bundle_message(static_cast<std::uint64_t>(time_ms), osc_reply_address,
                                header_arguments + extra_arguments);
    if (!id.empty()) writer.add_string(id);
    writer.add_string(received_address);
    writer.add_int64(time_ms);
}

std::size_t osc_reply_packet_size(const std::string& received_address, const std::string& id,
                                  std::size_t extra_arguments, std::size_t extra_argument_bytes) {
    std::size_t header_bytes = kvn_osc_packet_writer::padded_string_size(received_address.size()) + 8;
    std::size_t header_arguments = 2;
    if (!id.empty()) {
        header_bytes += kvn_osc_packet_writer::padded_string_size(id.size());
        header_arguments = 3;
    }
    return kvn_osc_packet_writer::bundle_message_size(osc_reply_address, header_arguments + extra_arguments,
                                                      header_bytes + extra_argument_bytes);
}
