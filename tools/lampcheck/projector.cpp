/*
 * Runs a TCP server on its own thread that takes one client at a time, greets it, cuts the
 * received bytes into lines and answers them in order. open_server binds and listens before it
 * starts the thread; close_server clears the flags, shuts the sockets down to wake blocking calls,
 * and joins before it closes the listener. The atomics running and connected steer the accept and
 * receive loops, and the socket atomics let the closing thread reach a descriptor the server
 * thread is blocked on.
 */
#include "projector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pjlink_responder.h"

namespace lampcheck {
namespace {

constexpr std::string_view greeting = "PJLINK 0\r\n";
constexpr size_t receive_size = 1024;

// Reads errno, so it must be called before anything else can change it.
std::string errno_text()
{
    return std::to_string(errno) + " (" + std::strerror(errno) + ")";
}

// Lines in the log carry no line end of their own.
std::string without_line_end(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string clock_text(std::time_t when)
{
    // localtime_r fills this local struct, so no static buffer is shared between threads.
    std::tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

void close_socket(std::atomic<int>& socket)
{
    // The exchange hands the descriptor to one caller only. A second call finds -1 and closes
    // nothing, since the same number could by then belong to another socket.
    const int fd = socket.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

}  // namespace

Projector::Projector(projector_console& console, host_actions& host) : console_(console), host_(host) {}

Projector::~Projector()
{
    close_server();
}

pjlink_request Projector::parse_request(std::string_view text)
{
    return parse_pjlink_request(text);
}

void Projector::log(const std::string& line)
{
    console_.print_log(line);
}

void Projector::open_server(int32_t new_port)
{
    if (running.load())
        return;
    // Stored before the socket is made, so port holds the requested value even when binding then
    // fails.
    port.exchange(new_port);

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        log("Err: " + errno_text());
        return;
    }
    // A restarted emulator may bind again while old connections linger.
    const int reuse = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(new_port));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        log("Failed to bind socket.");
        return;
    }
    if (::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        log("Failed to listen on socket.");
        return;
    }
    listening_socket_.exchange(fd);
    // Set before the thread starts, as accept_loop would end at once on false. close_server clears
    // running and joins, so the assignment below meets no joinable thread, which would terminate
    // the program.
    running.exchange(true);
    server_thread_ = std::thread([this] { accept_loop(); });
}

void Projector::close_server()
{
    // Cleared before the shutdowns, so that a woken accept or receive finds its loop over.
    running.exchange(false);
    connected.exchange(false);
    // Shutting the sockets down wakes a waiting accept or receive at once.
    const int client = client_socket_.load();
    if (client >= 0)
        ::shutdown(client, SHUT_RDWR);
    const int listener = listening_socket_.load();
    if (listener >= 0)
        ::shutdown(listener, SHUT_RDWR);
    if (server_thread_.joinable())
        server_thread_.join();
    // Closed after the join, so the server thread cannot call accept on a descriptor number that
    // has been given out again.
    close_socket(listening_socket_);
}

void Projector::accept_loop()
{
    while (running.load())
        accept_step();
}

void Projector::accept_step()
{
    const int client = ::accept4(listening_socket_.load(), nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
        // Shutting the listener down also makes accept fail; only a failure while running is
        // logged.
        if (running.load())
            log("Failed to accept client.: " + errno_text());
        console_.draw();
        return;
    }
    // Published before running is read again. close_server clears running first and loads this
    // socket afterwards, so either the check below sees the end or the shutdown reaches the
    // client.
    client_socket_.exchange(client);
    if (!running.load()) {  // closed while accepting: the shutdown missed this socket
        close_socket(client_socket_);
        return;
    }
    connected_at_.exchange(std::time(nullptr));
    log("Client connected. " + clock_text(connected_at_.load()));

    const int no_delay = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
    connected.exchange(true);

    send_text(std::string(greeting));
    log("> " + without_line_end(std::string(greeting)));
    // One framer per connection, so a client's unfinished line never joins the next client's
    // bytes.
    request_framer requests;
    while (connected.load())
        receive_loop(requests);
    close_socket(client_socket_);
    console_.draw();
}

void Projector::send_text(const std::string& text)
{
    size_t sent = 0;
    while (sent < text.size()) {
        // send may take only part of the text, so the loop goes on from sent. MSG_NOSIGNAL turns a
        // vanished peer into an error instead of a SIGPIPE, which by default ends the process.
        const ssize_t done = ::send(client_socket_.load(), text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            log("Send error.: " + errno_text());
            return;
        }
        sent += static_cast<size_t>(done);
    }
}

void Projector::receive_loop(request_framer& requests)
{
    if (!connected.load())
        return;
    char buffer[receive_size] = {};
    const ssize_t got = ::recv(client_socket_.load(), buffer, sizeof buffer, 0);
    if (got < 0) {
        if (errno == EINTR)
            return;
        connected.exchange(false);
        log("Read error.");
        console_.draw();
        return;
    }
    // Zero means the peer finished sending or close_server shut the socket down; neither is logged
    // as an error.
    if (got == 0) {
        connected.exchange(false);
        console_.draw();
        return;
    }
    requests.add(std::string_view(buffer, static_cast<size_t>(got)));
    // One receive may complete several requests or none.
    while (const auto line = requests.next())
        answer(*line);
    console_.draw();
}

void Projector::answer(const request_line& line)
{
    // A line too long for a request matches nothing: the protocol's error.
    const auto request = line.too_long ? pjlink_request{} : parse_request(request_text(line.text));
    log("< " + request.command + " " + request.argument);

    const std::string reply = answer_pjlink_request(request, state, host_) + "\r\n";
    send_text(reply);
    log("> " + without_line_end(reply));
}

}  // namespace lampcheck
