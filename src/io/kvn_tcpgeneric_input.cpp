/*
 * Runs a TCP listener as the settings say and passes each received block on as an OSC packet.
 * Opening stops the listener first, so it also serves as a restart after a settings change. Blocks
 * arrive on the worker thread, where on_chunk converts them in a per-thread buffer and hands the
 * result to deliver.
 */
#include "io/kvn_tcpgeneric_input.h"

#include <exception>
#include <stdexcept>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_report.h"
#include "io/kvn_tcp_text_packet.h"
#include "net/osc/kvn_osc_packet_buffers.h"

namespace {

// The logging flag, kept up to date by every store it is bound to; read
// on the worker thread without touching a store.
std::atomic<bool> tcpgeneric_log_input{false};

}  // namespace

// The log flag is bound and the packet capacity read before the listener starts, because the first
// block may arrive as soon as it does.
kvn_tcpgeneric_input::kvn_tcpgeneric_input(kvn_config& config, deliver_function deliver)
    : config_(config), deliver_(std::move(deliver)) {
    config_.bind(kvn_settings::io_tcpgeneric_tcpgeneric_log_input, &tcpgeneric_log_input);
    // Read here, so that the worker thread never asks a settings store.
    osc_packet_capacity(config_);
    tcpgeneric_open_receiver();
}

kvn_tcpgeneric_input::~kvn_tcpgeneric_input() { tcpgeneric_close_receiver(); }

bool kvn_tcpgeneric_input::tcpgeneric_open_receiver() {
    tcpgeneric_close_receiver();
    if (!config_.get(kvn_settings::io_tcpgeneric_tcpgeneric_open)) return true;
    const int port = config_.get(kvn_settings::io_tcpgeneric_tcpgeneric_port);
    try {
        // Checked before the cast to 16 bits, which would turn 70000 into 4464 and listen on the
        // wrong port.
        if (port < 0 || port > 65535) throw std::runtime_error("no TCP port " + std::to_string(port));
        listener_.start(config_.get(kvn_settings::io_tcpgeneric_tcpgeneric_bind_address),
                        static_cast<std::uint16_t>(port));
        // Reached only when start did not throw, so after a failed opening port_ still holds the
        // port of the last successful start.
        port_ = port;
        ++starts_;
        KVN_INFO("TCP Generic input: listen " + std::to_string(port));
    } catch (const std::exception& error) {
        KVN_INFO(std::string("TCP Generic input: ") + error.what());
        KVN_ERROR("IO021: TCP Generic error opening - port may be in use");
    }
    return true;
}

bool kvn_tcpgeneric_input::tcpgeneric_close_receiver() {
    listener_.stop();
    return true;
}

void kvn_tcpgeneric_input::on_chunk(const std::string& text) {
    // Nothing may escape into the listener's thread: a block too large for the buffer, or an
    // exception from deliver, is reported and costs only that block.
    try {
        if (tcpgeneric_log_input.load()) KVN_INFO("TCP Generic input: " + text);
        char* buffer = osc_thread_packet_buffer(config_);
        const std::size_t size = tcp_text_packet(text, buffer, osc_packet_capacity(config_),
                                                 static_cast<std::uint64_t>(kvn_frame_clock_ms()));
        if (size > 0 && deliver_) deliver_(buffer, size);
    } catch (const std::exception& error) {
        KVN_ERROR(std::string("IO021: TCP Generic error handling session callback: ") + error.what());
    }
}
