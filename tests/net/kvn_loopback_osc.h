// OSC over the loopback network for the remote-control tests: UDP sockets
// on 127.0.0.1 with ports of their own, a small OSC receiver that hands each
// datagram to the widget its address resolves to (as the program's OSC
// receiver does), a replier that sends its replies to the configured reply
// address and port, and the oscsend program run as a child. Every wait is
// bounded, so nothing outlives its test.
#pragma once
#include <arpa/inet.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_lo_osc_fakes.h"

extern char** environ;

namespace kvn_test {

// A UDP socket bound to 127.0.0.1 on a port the system picks.
class loopback_udp_socket {
public:
    loopback_udp_socket() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd_ < 0) throw std::runtime_error("no UDP socket");
        sockaddr_in address = loopback(0);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot bind a UDP socket on 127.0.0.1");
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~loopback_udp_socket() { ::close(fd_); }
    loopback_udp_socket(const loopback_udp_socket&) = delete;
    loopback_udp_socket& operator=(const loopback_udp_socket&) = delete;

    int port() const { return port_; }

    // The next datagram, or nothing when none came within the limit.
    std::optional<std::vector<char>> receive(std::chrono::milliseconds limit) {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(limit.count())) <= 0) return std::nullopt;
        std::vector<char> bytes(65536);
        const ssize_t got = ::recv(fd_, bytes.data(), bytes.size(), 0);
        if (got < 0) return std::nullopt;
        bytes.resize(static_cast<std::size_t>(got));
        return bytes;
    }
    void send_to(int port, const std::vector<char>& bytes) {
        const sockaddr_in to = loopback(port);
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        return address;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The program's receive side in small: reads one datagram, resolves its
// address in the widget registry and hands the message, answered through
// the replier, to that widget's receive_osc.
class loopback_osc_receiver {
public:
    explicit loopback_osc_receiver(kvn_osc_replier& replier) : replier_(replier) {}

    int port() const { return socket_.port(); }

    // Nothing when no datagram came within the limit; otherwise whether a
    // widget took the message (false also when the address names none).
    std::optional<bool> dispatch_next(std::chrono::milliseconds limit) {
        const auto datagram = socket_.receive(limit);
        if (!datagram) return std::nullopt;
        std::vector<char> bytes = *datagram;
        int error = 0;
        lo_message decoded = lo_message_deserialise(bytes.data(), bytes.size(), &error);
        if (!decoded) throw std::runtime_error("the datagram is no OSC message");
        const std::string path = lo_get_path(bytes.data(), static_cast<ssize_t>(bytes.size()));
        const lo_received_message message(
            path, [&](lo_message copy) { copy_arguments(decoded, copy); }, &replier_);
        lo_message_free(decoded);

        kvn_addresscontext_ref context;
        const kvn_wptr<kvn_widget> widget =
            kvn_app_context::current().registry()->resolve_address(wxString::FromUTF8(path));
        if (!widget) return false;
        return widget->receive_osc(message, "");
    }

private:
    static void copy_arguments(lo_message from, lo_message to) {
        const std::string types = lo_message_get_types(from);
        lo_arg** argv = lo_message_get_argv(from);
        for (std::size_t i = 0; i < types.size(); ++i) {
            switch (types[i]) {
                case 'i': lo_message_add_int32(to, argument_as<std::int32_t>(argv[i])); break;
                case 'h': lo_message_add_int64(to, argument_as<std::int64_t>(argv[i])); break;
                case 'f': lo_message_add_float(to, argument_as<float>(argv[i])); break;
                case 'd': lo_message_add_double(to, argument_as<double>(argv[i])); break;
                case 's': lo_message_add_string(to, argument_text(argv[i])); break;
                default: throw std::runtime_error(std::string("the receiver takes no argument of type ") + types[i]);
            }
        }
    }

    kvn_osc_replier& replier_;
    loopback_udp_socket socket_;
};

// Builds replies as the OSC object does and sends each finished one to the
// address and port under /osc/sendingreply/ of the store, which must be a
// loopback address. The store outlives the object.
class loopback_replier : public lo_replier {
public:
    loopback_replier(kvn_config& config, std::int64_t frame_clock) : lo_replier(frame_clock), config_(config) {}

    void finish_reply(kvn_osc_reply& reply) override {
        lo_replier::finish_reply(reply);
        const std::string address = config_.get_string("/osc/sendingreply/", "address", "");
        if (address.rfind("127.", 0) != 0) throw std::logic_error("the tests reply on the loopback network only");
        socket_.send_to(config_.get_int("/osc/sendingreply/", "port", 7002), sent.back());
    }

private:
    kvn_config& config_;
    loopback_udp_socket socket_;
};

// Runs a program in a folder with these arguments and waits for its end, at
// most limit (then it is killed). The exit code, or -1 when it did not end
// by itself.
inline int run_program(const std::filesystem::path& folder, const std::string& program,
                       const std::vector<std::string>& arguments,
                       std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kvn_test
