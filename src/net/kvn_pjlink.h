// The projector-link (PJLink class 1) client: switches one projector on or
// off and mutes its picture and sound over TCP (port 4352).
//
// A short-lived object: the caller creates it, sets the target, issues one
// command and destroys it. Each command connects, reads the projector's
// greeting, answers its authentication request with the MD5 digest of the
// projector's random number followed by the authentication text, sends the
// command, logs the answer and closes. An answer of "ERRA" (wrong password)
// fails the command. Every wait (connection, greeting, answer) takes up to
// 5 seconds on the calling thread.
//
// The authentication text is a secret: it is sent only as part of the
// digest and never logged.
//
// Threads: any one thread per object (the playlist cell runs each command
// on a worker thread of its own, scripts on theirs).
#pragma once
#include <cstddef>
#include <string>

#include "net/kvn_tcp_client.h"

class kvn_pjlink {
public:
    // Protocol kinds; only PJLink is built here.
    static constexpr int protocol_pjlink = 0;
    static constexpr int default_port = 4352;

    // A blocking client with a time-out of 5 seconds and no target.
    // Opens no connection.
    kvn_pjlink();
    // Closes a connection that is still open.
    ~kvn_pjlink() = default;
    kvn_pjlink(const kvn_pjlink&) = delete;
    kvn_pjlink& operator=(const kvn_pjlink&) = delete;

    void set_target(const std::string& host, int port, int protocol_kind, const std::string& authentication);

    // Power on and off: only for protocol kind 0; with any other kind
    // nothing is sent and the result is false.
    bool power_on();
    bool power_off();
    // Picture-and-sound mute and picture mute, whatever the kind.
    bool avmute_on();
    bool avmute_off();
    bool vmute_on();
    bool vmute_off();

    // Sends one command line: true when a connection was made and the
    // command sent, false when no connection could be made, the command
    // could not be sent or the projector refused the authentication
    // ("ERRA", logged with the projector's address). Other answers are only
    // logged.
    bool send_command(const std::string& command);

private:
    bool send_power_command(const char* command);
    bool send_mute_command(const char* command);
    // 32 hexadecimal digits when the greeting asks for authentication,
    // otherwise empty.
    std::string authentication_prefix(const char* greeting, std::size_t length) const;

    kvn_tcp_client socket_;
    std::string host_;
    int port_ = 0;
    std::string authentication_;
    bool last_command_ = false;  // result of the last command operation
    int connected_ = 0;          // result of the last connection attempt
    int protocol_kind_ = protocol_pjlink;
};
