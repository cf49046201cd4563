/*
 * Sends one ICMP echo request and waits for its reply on a socket that lives for that single call.
 * The socket wrapper settles which kind of socket is in use, and the answer check depends on it,
 * because a raw socket delivers the IP header in front of the message. The echo call builds the
 * request, notes the send time, then polls and reads until a datagram passes the check or the
 * deadline goes by.
 */
#include "net/osc/kvn_osc_ping.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::uint8_t icmp_echo_request = 8;
constexpr std::uint8_t icmp_echo_reply = 0;

// An open ICMP socket, closed with the object.
class icmp_socket {
public:
    icmp_socket() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd_ >= 0) return;
        // Saved at once because the second socket call overwrites errno, and the error text gives
        // both reasons.
        const int datagram_errno = errno;
        fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        raw_ = true;
        if (fd_ < 0)
            error_ = std::string("no ICMP datagram socket (") + std::strerror(datagram_errno) + ") nor raw socket (" +
                     std::strerror(errno) + ")";
    }
    ~icmp_socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    icmp_socket(const icmp_socket&) = delete;
    icmp_socket& operator=(const icmp_socket&) = delete;

    int fd() const { return fd_; }
    // A raw socket reads the IP header before the ICMP message, and the
    // kernel leaves the identifier alone.
    bool raw() const { return raw_; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    bool raw_ = false;
    std::string error_;
};

std::uint16_t ping_identifier() { return static_cast<std::uint16_t>(::getpid() & 0xFFFF); }

// Whether datagram (received from `from`) answers the request to address.
bool is_ping_answer(const unsigned char* data, std::size_t size, bool raw, std::uint32_t address, std::uint32_t from,
                    std::uint16_t identifier, std::uint16_t sequence) {
    // Both addresses are in host order, so they compare directly.
    if (from != address) return false;
    if (raw) {
        if (size < 20) return false;
        // The low four bits give the header length in 32-bit words: 0x45 means 5 * 4 = 20 bytes,
        // 0x46 means 24 because of options.
        const std::size_t header = static_cast<std::size_t>(data[0] & 0x0F) * 4;
        if (header < 20 || size < header) return false;
        data += header;
        size -= header;
    }
    // Eight bytes are the whole ICMP echo header. The size test has to come first, as it also
    // covers the reads at offsets 4 to 7 below.
    if (size < 8 || data[0] != icmp_echo_reply || data[1] != 0) return false;
    const auto word = [&](std::size_t at) { return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]); };
    // A datagram socket's identifier is the kernel's, which it matches itself.
    return (!raw || word(4) == identifier) && word(6) == sequence;
}

}  // namespace

// Adds the bytes as big-endian 16-bit words, folds the carries back into the low half and inverts
// the result. For a request with identifier 0x1234 and sequence 1, the words 0x0800, 0, 0x1234 and
// 1 add up to 0x1A35, which gives 0xE5CA.
std::uint16_t kvn_osc_ping::checksum(const unsigned char* bytes, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (size % 2 != 0) sum += static_cast<std::uint32_t>(bytes[size - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

kvn_osc_ping::result kvn_osc_ping::echo(std::uint32_t address, std::uint16_t sequence,
                                        std::chrono::milliseconds timeout) {
    const icmp_socket socket;
    if (socket.fd() < 0) return {outcome::no_socket, 0, socket.error()};
    const std::uint16_t identifier = ping_identifier();
    std::array<unsigned char, 8> request{icmp_echo_request,
                                         0,
                                         0,
                                         0,
                                         static_cast<unsigned char>(identifier >> 8),
                                         static_cast<unsigned char>(identifier & 0xFF),
                                         static_cast<unsigned char>(sequence >> 8),
                                         static_cast<unsigned char>(sequence & 0xFF)};
    // The checksum field must still be zero while the sum is taken; the result then goes in high
    // byte first.
    const std::uint16_t sum = checksum(request.data(), request.size());
    request[2] = static_cast<unsigned char>(sum >> 8);
    request[3] = static_cast<unsigned char>(sum & 0xFF);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    const auto sent_at = std::chrono::steady_clock::now();
    if (::sendto(socket.fd(), request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) !=
        static_cast<ssize_t>(request.size()))
        return {outcome::send_failed, 0, std::strerror(errno)};
    // The deadline is fixed once, so foreign datagrams and interrupted waits use up the remaining
    // time instead of restarting it.
    const auto until = sent_at + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // The cast drops fractions, so less than a whole millisecond left ends the wait. This test
        // also keeps a negative number from poll, which would take it as waiting without limit.
        if (left.count() <= 0) return {outcome::timed_out, 0, {}};
        pollfd waiting{socket.fd(), POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return {outcome::timed_out, 0, {}};
        std::array<unsigned char, 1500> answer{};
        sockaddr_in from{};
        socklen_t from_size = sizeof from;
        const ssize_t size =
            ::recvfrom(socket.fd(), answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), &from_size);
        if (size < 0) {
            // Neither error says anything about the ping, so the loop returns to the deadline
            // test.
            if (errno == EINTR || errno == EAGAIN) continue;
            return {outcome::timed_out, 0, std::strerror(errno)};
        }
        if (!is_ping_answer(answer.data(), static_cast<std::size_t>(size), socket.raw(), address,
                            ntohl(from.sin_addr.s_addr), identifier, sequence))
            continue;
        const auto took = std::chrono::steady_clock::now() - sent_at;
        return {outcome::answered,
                static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()),
                {}};
    }
}
