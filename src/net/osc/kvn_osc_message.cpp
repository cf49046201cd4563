/*
 * Gives indexed, type-checked access to the arguments of a parsed message. The constructor lets
 * the parser walk the message once and keeps its argument objects, which point into the caller's
 * bytes. The typed getters go through one bounds check and then test the tag before an unchecked
 * read. argument_words instead leaves the parser aside and reads the raw bytes.
 */
#include "net/osc/kvn_osc_message.h"

#include <cstring>
#include <stdexcept>

#include "net/osc/kvn_osc_replies.h"

kvn_osc_message::kvn_osc_message(const char* data, std::size_t size, kvn_osc_replies* replies)
    : data_(data), size_(size), replies_(replies), message_(osc::ReceivedPacket(data, size)) {
    for (auto it = message_.ArgumentsBegin(); it != message_.ArgumentsEnd(); ++it) arguments_.push_back(*it);
}

kvn_osc_replier* kvn_osc_message::replier() const { return replies_; }

kvn_osc_reply_sender* kvn_osc_message::reply_sender() const { return replies_; }

const osc::ReceivedMessageArgument& kvn_osc_message::argument(std::size_t index) const {
    // std::out_of_range is a logic_error, so a handler for std::runtime_error alone does not catch
    // a missing argument, though it does catch a wrong type.
    if (index >= arguments_.size()) throw std::out_of_range("no such OSC argument");
    return arguments_[index];
}

char kvn_osc_message::type_tag(std::size_t index) const { return argument(index).TypeTag(); }

double kvn_osc_message::number_value(std::size_t index) const {
    const osc::ReceivedMessageArgument& a = argument(index);
    switch (a.TypeTag()) {
        case 'i': return a.AsInt32Unchecked();
        // A double holds whole numbers exactly only up to 2^53; larger 64-bit values may be
        // rounded.
        case 'h': return static_cast<double>(a.AsInt64Unchecked());
        case 'f': return a.AsFloatUnchecked();
        case 'd': return a.AsDoubleUnchecked();
        default: throw std::runtime_error("wrong argument type");
    }
}

std::string kvn_osc_message::string_value(std::size_t index) const {
    const osc::ReceivedMessageArgument& a = argument(index);
    if (a.TypeTag() != 's') throw std::runtime_error("wrong argument type");
    return a.AsStringUnchecked();
}

std::vector<char> kvn_osc_message::blob_value(std::size_t index) const {
    const osc::ReceivedMessageArgument& a = argument(index);
    if (a.TypeTag() != 'b') throw std::runtime_error("wrong argument type");
    const void* bytes = nullptr;
    osc::osc_bundle_element_size_t size = 0;
    a.AsBlobUnchecked(bytes, size);
    const char* begin = static_cast<const char*>(bytes);
    return std::vector<char>(begin, begin + size);
}

std::vector<std::int32_t> kvn_osc_message::argument_words(std::size_t count) const {
    // The arguments start after the address and the type tag string, each
    // padded to four bytes.
    std::size_t pos = (std::strlen(data_) + 4) & ~std::size_t{3};
    // Adding 4 before rounding down leaves room for at least one terminating zero. "/kvn/midi" has
    // 9 characters and takes 12 bytes, ",iiii" has 5 and takes 8, so the words start at byte 20.
    if (pos < size_) pos += (::strnlen(data_ + pos, size_ - pos) + 4) & ~std::size_t{3};
    // The first test keeps the subtraction from wrapping when the padding runs past the end.
    if (pos > size_ || size_ - pos < count * 4) throw std::runtime_error("arguments shorter than their words");
    std::vector<std::int32_t> words;
    const auto* b = reinterpret_cast<const unsigned char*>(data_ + pos);
    // Words are not arguments: one 'd' or 'h' argument fills two of them.
    for (std::size_t i = 0; i < count; ++i, b += 4)
        words.push_back(static_cast<std::int32_t>((std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                                                  (std::uint32_t{b[2]} << 8) | b[3]));
    return words;
}
