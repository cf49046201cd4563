/*
 * Runs the reading loop of a serial port on its own thread and hands over each complete command
 * text. The loop alternates between feeding received bytes to the line splitter and calling the
 * handler, until the destructor raises the ending flag and joins. Writing goes straight to the
 * port without passing through the loop.
 */
#include "net/osc/kvn_osc_rs232_thread.h"

#include <chrono>
#include <optional>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_caught_fault_report.h"
#include "foundation/report/kvn_crash_dumps.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/CSerialCom.h"

#include <wx/log.h>

kvn_osc_rs232_thread::kvn_osc_rs232_thread(kvn_config& config, command_handler handler, std::size_t line_cap)
    : port_(std::make_unique<CSerialCom>(config)), handler_(std::move(handler)), line_cap_(line_cap), lines_(line_cap) {
    const int number = config.get(kvn_settings::osc_rs232_comport_number);
    const int baud = config.get(kvn_settings::osc_rs232_baud_rate);
    const bool opened = port_->open("COM" + std::to_string(number)) &&
                        port_->set_comm_state(static_cast<std::uint32_t>(baud), 8, 0, 0, 0);
    if (!opened) {
        KVN_INFO("Open RS232 Port not successful " + std::to_string(number));
        // Without a thread, is_running() stays false and the destructor has nothing to join.
        return;
    }
    KVN_INFO("Open RS232 Port successful " + std::to_string(number));
    thread_ = std::thread([this] { Entry(); });
}

kvn_osc_rs232_thread::~kvn_osc_rs232_thread() {
    ending_ = true;
    // The loop looks at the flag only between its steps, so this waits for a handler call still
    // running.
    if (thread_.joinable()) thread_.join();
}

void kvn_osc_rs232_thread::write(const std::string& text) {
    port_->write(text.data(), static_cast<std::uint32_t>(text.size()));
}

std::string kvn_osc_rs232_thread::collect_command() {
    while (!ending_) {
        unsigned char byte = 0;
        std::string pass;
        while (port_->read_byte(byte)) pass.push_back(static_cast<char>(byte));
        if (pass.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Comparing the drop count before and after the feed logs one message for each line
        // dropped in this pass.
        const std::size_t dropped_before = lines_.dropped_lines();
        std::optional<std::string> command = lines_.feed(pass);
        for (std::size_t i = dropped_before; i < lines_.dropped_lines(); ++i)
            KVN_INFO("OSC serial line longer than " + std::to_string(line_cap_) + " bytes dropped");
        if (command) return std::move(*command);
    }
    return {};
}

void kvn_osc_rs232_thread::Entry() {
    install_se_translator();
    while (!ending_) {
        // The try block sits inside the loop so that a throwing handler costs one command; an
        // exception leaving the thread function would end the program.
        try {
            const std::string command = collect_command();
            // An empty text is also how collect_command() reports that the end was asked for; the
            // loop condition then finishes the thread.
            if (command.empty()) continue;
            wxLogDebug("%s", wxString::FromUTF8(command));
            handler_(command);
        } catch (...) {
            // This command is lost; the line goes on.
            static kvn_caught_fault_report report("kvn_osc_rs232_thread: a serial command");
            report.report_current_exception();
        }
    }
}
