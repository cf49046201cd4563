#include "net/kvn_pjlink.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#include <wx/string.h>

#include "foundation/math/kvn_md5.h"
#include "foundation/report/kvn_report.h"

namespace {

constexpr std::size_t response_size = 64;

// A greeting "PJLINK 1 <random>\r" asks for authentication; the random
// number is 8 characters from offset 9.
constexpr std::size_t authentication_flag_offset = 7;
constexpr std::size_t random_offset = 9;
constexpr std::size_t random_length = 8;

// Bytes from the projector as text: up to the first zero byte, each byte
// one character, so that any byte shows and none is read as a format.
wxString peer_text(const char* bytes, std::size_t length) {
    return wxString::From8BitData(bytes, ::strnlen(bytes, length));
}

void log_response(const char* bytes, std::size_t length) {
    KVN_INFO(wxString("kvn_pjlink: received response:") + peer_text(bytes, length));
}

// "ERRA" answers a wrong authentication: as the whole answer after the
// "PJLINK " header, or as the command's result after its "=".
bool authentication_refused(const char* bytes, std::size_t length) {
    std::string answer(bytes, ::strnlen(bytes, length));
    while (!answer.empty() && (answer.back() == '\r' || answer.back() == '\n')) answer.pop_back();
    return answer == "PJLINK ERRA" || answer.ends_with("=ERRA");
}

}  // namespace

kvn_pjlink::kvn_pjlink() { socket_.set_timeout(std::chrono::seconds(5)); }

void kvn_pjlink::set_target(const std::string& host, int port, int protocol_kind, const std::string& authentication) {
    host_ = host;
    port_ = port;
    protocol_kind_ = protocol_kind;
    authentication_ = authentication;
}

bool kvn_pjlink::power_on() { return send_power_command("%1POWR 1\r"); }
bool kvn_pjlink::power_off() { return send_power_command("%1POWR 0\r"); }
bool kvn_pjlink::avmute_on() { return send_mute_command("%1AVMT 31\r"); }
bool kvn_pjlink::avmute_off() { return send_mute_command("%1AVMT 30\r"); }
bool kvn_pjlink::vmute_on() { return send_mute_command("%1AVMT 11\r"); }
bool kvn_pjlink::vmute_off() { return send_mute_command("%1AVMT 10\r"); }

bool kvn_pjlink::send_power_command(const char* command) {
    last_command_ = protocol_kind_ == protocol_pjlink && send_command(command);
    return last_command_;
}

bool kvn_pjlink::send_mute_command(const char* command) {
    last_command_ = send_command(command);
    return last_command_;
}

bool kvn_pjlink::send_command(const std::string& command) {
    char response[response_size] = {};
    std::size_t greeting_length = 0;
    if (!socket_.is_connected()) {
        connected_ = socket_.connect(host_, port_) ? 1 : 0;
        if (connected_) {
            KVN_INFO("kvn_pjlink: connection established " + host_ + ":" + std::to_string(port_));
            greeting_length = socket_.read_some(response, sizeof response);
            log_response(response, greeting_length);
        }
    }
    if (!connected_) {
        KVN_INFO("kvn_pjlink: could not connect");
        socket_.close();
        return false;
    }

    const std::string prefix = authentication_prefix(response, greeting_length);
    // Logged texts are shown as they stand, so the command's "%" shows once.
    KVN_INFO(wxString("kvn_pjlink: sending command:") + wxString::From8BitData((prefix + "/" + command).c_str()));
    const std::string line = prefix + command;
    if (!socket_.write_all(line.data(), line.size())) {
        // The projector closed the connection or stopped taking bytes.
        KVN_INFO("kvn_pjlink: could not send command");
        socket_.close();
        return false;
    }

    std::memset(response, 0, sizeof response);
    const std::size_t answer_length = socket_.read_some(response, sizeof response);
    log_response(response, answer_length);
    socket_.close();
    if (authentication_refused(response, answer_length)) {
        KVN_INFO("kvn_pjlink: wrong password, authentication refused by " + host_ + ":" + std::to_string(port_));
        return false;
    }
    return true;
}

std::string kvn_pjlink::authentication_prefix(const char* greeting, std::size_t length) const {
    if (length <= authentication_flag_offset || greeting[authentication_flag_offset] != '1') return {};
    // A short greeting gives a shorter random number, never bytes beyond it.
    const std::size_t available = length > random_offset ? length - random_offset : 0;
    const char* random = greeting + random_offset;
    std::string challenge(random, ::strnlen(random, std::min(available, random_length)));
    challenge += authentication_;

    char hex[md5_hex_size];
    md5_hex_digest(challenge.data(), static_cast<std::uint32_t>(challenge.size()), hex);
    return std::string(hex, md5_hex_size - 1);
}
