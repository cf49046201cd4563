// The emulated projector: its state and the TCP server that answers one
// projector-link client at a time. Further clients wait in the listen queue
// until the current connection ends. Requests end with their CR, however the
// connection cuts them; each is answered in turn.
#pragma once
#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <thread>

#include "host_actions.h"
#include "pjlink_request.h"
#include "projector_console.h"
#include "projector_state.h"
#include "request_framer.h"

namespace lampcheck {

class Projector {
public:
    static constexpr int32_t default_port = 4352;

    Projector(projector_console& console, host_actions& host);
    ~Projector();
    Projector(const Projector&) = delete;
    Projector& operator=(const Projector&) = delete;

    // Main thread. Starts listening on the port and the server thread; does
    // nothing while the server runs. Failures are logged, not returned.
    void open_server(int32_t port);
    // Main thread, never the server thread. Ends the current connection and
    // the server and waits for the server thread.
    void close_server();

    // Matches one request text against the grammar (empty on no match).
    static pjlink_request parse_request(std::string_view text);

    projector_state state;
    std::atomic<int32_t> port{default_port};
    std::atomic<bool> running{false};
    std::atomic<bool> connected{false};

private:
    void accept_loop();
    void accept_step();
    // One receive; answers every request it completes, in order.
    void receive_loop(request_framer& requests);
    void answer(const request_line& line);
    void send_text(const std::string& text);
    void log(const std::string& line);

    projector_console& console_;
    host_actions& host_;
    std::thread server_thread_;
    std::atomic<int> listening_socket_{-1};
    std::atomic<int> client_socket_{-1};
    std::atomic<std::time_t> connected_at_{0};
};

}  // namespace lampcheck
