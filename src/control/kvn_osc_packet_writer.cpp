/*
 * Writes a packet in strict order: the opening of bundle and message, the arguments one by one,
 * then the closing, with every stream write run through write_within_buffer. begin_bundle_message
 * sets how many arguments are due, each add call takes one off before it writes, and
 * end_bundle_message demands that none is left. The size functions repeat the same layout as
 * arithmetic, so a caller can learn a packet's length before it has a buffer; layout and
 * arithmetic must change together.
 */
#include "control/kvn_osc_packet_writer.h"

#include <osc/OscException.h>

namespace {

constexpr std::size_t osc_bundle_header_size = 8 + 8;  // "#bundle" and the time tag
constexpr const char* osc_reply_address = "/kvn/reply";

// Rounds up to a multiple of four, the alignment of OSC data: 5 gives (5 + 3) & ~3 = 8, and 8
// stays 8.
std::size_t osc_padded_four(std::size_t bytes) { return (bytes + 3) & ~static_cast<std::size_t>(3); }

// Runs one write on the stream; the library's out-of-buffer error becomes
// ours.
template <typename Write>
void write_within_buffer(Write&& write) {
    try {
        write();
    } catch (const osc::OutOfBufferMemoryException&) {
        // Only the lack of room is translated; other exceptions of the stream reach the caller as
        // they are.
        throw kvn_osc_out_of_buffer();
    }
}

}  // namespace

kvn_osc_packet_writer::kvn_osc_packet_writer(char* buffer, std::size_t capacity) : stream_(buffer, capacity) {}

// The added byte is the closing zero, so a text of 3 bytes takes 4 and one of 4 bytes takes 8.
std::size_t kvn_osc_packet_writer::padded_string_size(std::size_t length) { return osc_padded_four(length + 1); }

std::size_t kvn_osc_packet_writer::padded_blob_size(std::size_t size) { return 4 + osc_padded_four(size); }

// Three arguments make four tag characters with the comma, which take 8 bytes once zero and
// padding are added.
std::size_t kvn_osc_packet_writer::bundle_message_size(const std::string& address, std::size_t argument_count,
                                                       std::size_t argument_bytes) {
    // "#bundle", time tag, element size; address, type tags with the comma.
    return osc_bundle_header_size + 4 + padded_string_size(address.size()) + padded_string_size(argument_count + 1) +
           argument_bytes;
}

void kvn_osc_packet_writer::begin_bundle_message(std::uint64_t time_tag, const std::string& address,
                                                 std::size_t argument_count) {
    write_within_buffer(
        [&] { stream_ << osc::BeginBundle(static_cast<osc::uint64>(time_tag)) << osc::BeginMessage(address.c_str()); });
    arguments_left_ = argument_count;
}

void kvn_osc_packet_writer::count_argument() {
    // The check comes before the write, so a surplus argument never reaches the stream.
    if (arguments_left_ == 0) throw std::logic_error("more OSC arguments than announced");
    --arguments_left_;
}

void kvn_osc_packet_writer::add_string(const std::string& text) {
    count_argument();
    write_within_buffer([&] { stream_ << text.c_str(); });
}

void kvn_osc_packet_writer::add_int64(std::int64_t value) {
    count_argument();
    write_within_buffer([&] { stream_ << static_cast<osc::int64>(value); });
}

void kvn_osc_packet_writer::add_blob(const void* data, std::size_t size) {
    count_argument();
    write_within_buffer([&] { stream_ << osc::Blob(data, static_cast<osc::osc_bundle_element_size_t>(size)); });
}

std::size_t kvn_osc_packet_writer::end_bundle_message() {
    if (arguments_left_ != 0) throw std::logic_error("fewer OSC arguments than announced");
    write_within_buffer([&] { stream_ << osc::EndMessage << osc::EndBundle; });
    return stream_.Size();
}

void begin_osc_reply_packet(kvn_osc_packet_writer& writer, const std::string& received_address, const std::string& id,
                            std::int64_t time_ms, std::size_t extra_arguments) {
    // This count must match the add calls below and the one in osc_reply_packet_size, or
    // end_bundle_message throws.
    const std::size_t header_arguments = id.empty() ? 2 : 3;
    writer.begin_bundle_message(static_cast<std::uint64_t>(time_ms), osc_reply_address,
                                header_arguments + extra_arguments);
    if (!id.empty()) writer.add_string(id);
    writer.add_string(received_address);
    writer.add_int64(time_ms);
}

std::size_t osc_reply_packet_size(const std::string& received_address, const std::string& id,
                                  std::size_t extra_arguments, std::size_t extra_argument_bytes) {
    // The 8 is the 64-bit time. For address "/a", no id and no extras this gives 4 + 8 = 12, and
    // the whole packet 16 + 4 + 12 + 4 + 12 = 48 bytes.
    std::size_t header_bytes = kvn_osc_packet_writer::padded_string_size(received_address.size()) + 8;
    std::size_t header_arguments = 2;
    if (!id.empty()) {
        header_bytes += kvn_osc_packet_writer::padded_string_size(id.size());
        header_arguments = 3;
    }
    return kvn_osc_packet_writer::bundle_message_size(osc_reply_address, header_arguments + extra_arguments,
                                                      header_bytes + extra_argument_bytes);
}
