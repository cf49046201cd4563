/*
 * Serves its TCP clients from one worker thread with a single poll set: the wake-up pipe, the
 * listening socket, then the clients. start prepares the socket and the pipe before the worker
 * exists; stop wakes and joins the worker before it closes what run was using. The client
 * descriptors belong to run alone, which closes them on its way out.
 */
#include "net/kvn_tcp_text_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "foundation/report/kvn_report.h"

namespace {

constexpr int tcp_text_backlog = 16;

std::runtime_error tcp_text_error(const char* what) {
    return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

kvn_tcp_text_listener::kvn_tcp_text_listener(std::function<void(const std::string&)> on_chunk)
    : on_chunk_(std::move(on_chunk)) {}

kvn_tcp_text_listener::~kvn_tcp_text_listener() { stop(); }

void kvn_tcp_text_listener::start(const std::string& address, std::uint16_t port) {
    stop();
    in_addr host{};
    if (::inet_pton(AF_INET, address.c_str(), &host) != 1)
        throw std::runtime_error("no IPv4 address to listen on: \"" + address + "\"");
    const int made = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (made < 0) throw tcp_text_error("cannot make a TCP socket");
    // A port left in TIME_WAIT by the last run may be listened on again;
    // one another listener holds stays refused.
    const int on = 1;
    ::setsockopt(made, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr = host;
    if (::bind(made, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(made, tcp_text_backlog) != 0) {
        // Built before the close, which may change the errno the message is made from.
        const std::runtime_error error = tcp_text_error("cannot listen on the TCP port");
        ::close(made);
        throw error;
    }
    if (!wake_.open()) {
        const std::runtime_error error = tcp_text_error("cannot make the wake-up pipe");
        ::close(made);
        throw error;
    }
    // Set before the thread starts, since run reads it.
    listener_ = made;
    worker_ = std::thread([this] { run(); });
}

void kvn_tcp_text_listener::stop() {
    // Not joinable before the first start or after an earlier stop, so stop may be repeated. It
    // must not be called from the callback: the worker would join itself.
    if (worker_.joinable()) {
        wake_.wake();
        worker_.join();
    }
    wake_.close();
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
}

void kvn_tcp_text_listener::run() {
    std::vector<pollfd> watched{{wake_.read_end(), POLLIN, 0}, {listener_, POLLIN, 0}};
    char buffer[receive_buffer_size];
    for (;;) {
        for (pollfd& p : watched) p.revents = 0;
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (watched[0].revents != 0) break;
        if (watched[1].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            // Entries 0 and 1 are not clients: with 64 clients the size is 66, and the next
            // connection is refused.
            if (client >= 0 && watched.size() - 2 >= max_connections) {
                refuse(client);
            } else if (client >= 0) {
                const int on = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                watched.push_back({client, POLLIN, 0});
            }
        }
        // A client accepted just now has revents 0 and waits for the next poll. After an erase i
        // stays, because the following entry has moved into its place.
        for (std::size_t i = 2; i < watched.size();) {
            if (watched[i].revents == 0) {
                ++i;
                continue;
            }
            const ssize_t got = ::recv(watched[i].fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                // TCP keeps no message borders, so one text may arrive split over several chunks,
                // or several in one.
                on_chunk_(std::string(buffer, static_cast<std::size_t>(got)));
                ++i;
            } else if (got < 0 && errno == EINTR) {
                ++i;
            } else {
                ::close(watched[i].fd);
                watched.erase(watched.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    for (std::size_t i = 2; i < watched.size(); ++i) ::close(watched[i].fd);
}

void kvn_tcp_text_listener::refuse(int client) {
    ::close(client);
    ++refused_unlogged_;
    const auto now = std::chrono::steady_clock::now();
    // After a line at 0 ms, refusals at 300 and 700 ms are counted; one at 1200 ms logs "closed 3
    // more". Without a further refusal the count stays unlogged.
    if (refusal_logged_ && now - refusal_line_ < std::chrono::seconds(1)) return;
    KVN_INFO("TCP Generic input: " + std::to_string(max_connections) + " connections open, closed " +
             std::to_string(refused_unlogged_) + " more");
    refused_unlogged_ = 0;
    refusal_line_ = now;
    refusal_logged_ = true;
}
