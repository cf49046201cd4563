// The TCP text input and the External IO dialog's "Barco e2" page: the
// text of one block as an OSC packet, and the page driving a real input
// that listens on all interfaces, reached on 127.0.0.1: ticked it listens
// (also after Cancel), a busy port reports IO021, a port typed digit by
// digit restarts the input once, and clearing the box stops it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <osc/OscReceivedElements.h>
#include <sys/socket.h>
#include <unistd.h>

#include <wx/checkbox.h>
#include <wx/spinctrl.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "dialogs/kvn_io_settings_command.h"
#include "io/kvn_tcp_text_packet.h"
#include "io/kvn_tcpgeneric_input.h"
#include "kvn_io_dialog_fixture.h"
#include "support/kvn_osc_bundle_text.h"

namespace {

using kvn_io_dialog_test::io_dialog_test;

// Returns the packet as readable text, or an empty string when the converter reports size 0,
// meaning that the text makes no packet.
std::string packet_of(const std::string& text) {
    char buffer[1024];
    const std::size_t size = tcp_text_packet(text, buffer, sizeof buffer, 42);
    return size == 0 ? "" : kvn_test::osc_bundle_text(buffer, size);
}

// A port no one listens on now.
int free_port() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the system to choose a free one.
    // getsockname then reads the chosen port, and it has to be converted from network byte order.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t length = sizeof at;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&at), &length);
    ::close(probe);
    return ntohs(at.sin_port);
}

// Connects to 127.0.0.1:port and sends text; false when no one listens.
bool send_to(int port, const std::string& text) {
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(client, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    // MSG_NOSIGNAL turns a connection the other side has closed into an error return. Without it
    // the signal SIGPIPE would end the whole test program.
    if (connected) ::send(client, text.data(), text.size(), MSG_NOSIGNAL);
    ::close(client);
    return connected;
}

// Connects a real input to the dialog through devices.tcp and collects what it receives as text.
// Each test takes its own free port, so it does not depend on a fixed number being available.
class IoDialogTcp : public io_dialog_test {
protected:
    void SetUp() override {
        io_dialog_test::SetUp();
        if (IsSkipped()) return;
        port_number = free_port();
        config->set_int("/io/tcpgeneric/", "tcpgeneric_port", port_number);
        // The input calls this on its own thread while the test reads packets on the main one, so
        // both sides take packets_lock.
        input = std::make_unique<kvn_tcpgeneric_input>(*config, [this](const char* data, std::size_t size) {
            std::lock_guard lock(packets_lock);
            packets.push_back(kvn_test::osc_bundle_text(data, size));
        });
        devices.tcp = input.get();
    }
    void TearDown() override {
        // The dialog holds a bare pointer to the input and therefore goes first. The input goes
        // next, while the list and the lock its callback uses still exist.
        dialog.reset();
        input.reset();
        io_dialog_test::TearDown();
    }
    kvn_IOdialog& open_page() {
        dialog.reset();
        config->set_int("/io/dialogsettings/", "lastopen", 0);
        dialog = std::make_unique<kvn_IOdialog>(nullptr, wxID_ANY, "External IO Settings", wxDefaultPosition,
                                                wxDefaultSize, *config, *receivers, dialogs, devices);
        // Fills the page from the configuration. Port and box state come from here, so a test sees
        // what an earlier dialog stored.
        kvn_io_settings_command(*config, *receivers, nullptr, dialogs, devices).load_receiver_controls(*dialog);
        return *dialog;
    }
    // The event is sent to the dialog under the box's id, after the box itself has been set,
    // because SetValue alone sends nothing.
    static void tick(kvn_IOdialog& shown, bool on) {
        shown.tcp().open->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, kvn_IOdialog::id_tcp_open);
        event.SetInt(on ? 1 : 0);
        shown.ProcessWindowEvent(event);
    }
    // Sends text until a packet came (the listener needs no time, but the
    // packet arrives on its thread).
    std::vector<std::string> received_after(const std::string& text) {
        // A refused connection gives a text of its own, so a failed comparison tells a missing
        // listener from a packet that did not arrive, which gives an empty list after 10 seconds.
        if (!send_to(port_number, text)) return {"nobody listens"};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                // The lock covers only the check and the copy that is returned. Held during the
                // sleep, it would keep the callback from adding the packet. packets is not
                // emptied, so a second call in one test would return the earlier packet at once.
                std::lock_guard lock(packets_lock);
                if (!packets.empty()) return packets;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    int port_number = 0;
    std::mutex packets_lock;
    std::vector<std::string> packets;
    std::unique_ptr<kvn_tcpgeneric_input> input;
    kvn_io_dialog_devices devices;
};

}  // namespace

TEST(TcpTextPacket, TextBecomesOneMessageWithTypedArguments) {
    // A number ending in i becomes an h argument and one ending in d, or without a suffix, a d
    // argument. Other words stay strings, among them "inf" and 99999999999i, which is beyond 32
    // bits. A line break only separates words, so "/kvn/b" on a second line is an argument of the
    // first message. Text whose first word does not begin with "/kvn" in lower case gives no
    // packet.
    const struct {
        const char* text;
        const char* packet;
    } rows[] = {
        {"/kvn/render/opacity 0.5\n", "/kvn/render/opacity d:0.500000"},
        {"/kvn/a 3i 2.5d abc", "/kvn/a h:3 d:2.500000 s:abc"},
        {"/kvn/a 7", "/kvn/a d:7.000000"},
        {"/kvn/a 1\n/kvn/b 2\n", "/kvn/a d:1.000000 s:/kvn/b d:2.000000"},
        {" \t\r\n/kvn/a   -4i\r\n", "/kvn/a h:-4"},
        {"/kvn/a 99999999999i inf", "/kvn/a s:99999999999i s:inf"},
        {"/osc/a 1", ""},
        {"kvn/a 1", ""},
        {"/KVN/a 1", ""},
        {" \r\n", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(packet_of(row.text), row.packet) << row.text;
    // The address alone has 19 characters, so it cannot fit into 16 bytes. The converter has to
    // throw instead of returning a shortened packet.
    char small[16];
    EXPECT_ANY_THROW(tcp_text_packet("/kvn/a/long/address 1 2 3", small, sizeof small, 0));
}

TEST_F(IoDialogTcp, TheBoxOpensAListenerThatOutlivesCancelAndClearingItStops) {
    EXPECT_FALSE(input->is_listening());  // off by default
    kvn_IOdialog& shown = open_page();
    EXPECT_EQ(shown.tcp().port->GetValue(), port_number);
    tick(shown, true);
    // Ticking stores the setting at once, without the settings command. That is why it survives
    // the cancelled dialog and the box is ticked at the next opening.
    EXPECT_TRUE(config->get_bool("/io/tcpgeneric/", "tcpgeneric_open", false));
    EXPECT_TRUE(input->is_listening());
    EXPECT_EQ(logged("TCP Generic input: listen " + std::to_string(port_number)), 1);
    dialog.reset();  // Cancel: the command stores nothing
    // The input belongs to the fixture and the dialog only switches it, so destroying the dialog
    // does not end the listening.
    EXPECT_TRUE(input->is_listening());
    EXPECT_EQ(received_after("/kvn/render/opacity 0.25\n"),
              (std::vector<std::string>{"/kvn/render/opacity d:0.250000"}));

    kvn_IOdialog& again = open_page();
    EXPECT_TRUE(again.tcp().open->GetValue());
    tick(again, false);
    EXPECT_FALSE(input->is_listening());
    // A refused connection shows that the socket is really closed and not merely reported as such.
    EXPECT_FALSE(send_to(port_number, "/kvn/a 1"));
}

TEST_F(IoDialogTcp, ABusyPortReportsIo021AndTheBoxStaysTicked) {
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port_number));
    // The port is held on all interfaces, the same range the input listens on, so the two are
    // bound to collide.
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    kvn_IOdialog& shown = open_page();
    // The attempt to listen takes place inside this call, so the port has to be held until it
    // returns and can be released right after.
    tick(shown, true);
    ::close(holder);
    EXPECT_EQ(logged("IO021: TCP Generic error opening - port may be in use"), 1);
    EXPECT_FALSE(input->is_listening());
    // The failure changes neither the box nor the setting: both keep what the operator asked for,
    // while is_listening() tells the actual state.
    EXPECT_TRUE(shown.tcp().open->GetValue());
    EXPECT_TRUE(config->get_bool("/io/tcpgeneric/", "tcpgeneric_open", false));
}

TEST_F(IoDialogTcp, APortTypedDigitByDigitRestartsOncePerFinishedEdit) {
    kvn_IOdialog& shown = open_page();
    tick(shown, true);
    // Taken after ticking, so the later checks count restarts from here and do not depend on how
    // many starts opening took.
    const int starts = input->starts();
    wxSpinCtrl* field = shown.tcp().port;
    const int wanted = free_port();
    const std::string digits = std::to_string(wanted);
    // Imitates the typing: for 40123 the field goes through 4, 40, 401, 4012 and 40123, with a
    // text event for each. A restart on these events would try four unwanted ports, so neither the
    // input nor the setting may change yet.
    for (std::size_t n = 1; n <= digits.size(); ++n) {
        field->SetValue(std::stoi(digits.substr(0, n)));
        wxCommandEvent typed(wxEVT_TEXT, kvn_IOdialog::id_tcp_port);
        typed.SetString(digits.substr(0, n));
        field->ProcessWindowEvent(typed);
    }
    EXPECT_EQ(input->starts(), starts);
    EXPECT_EQ(config->get_int("/io/tcpgeneric/", "tcpgeneric_port", 0), port_number);

    wxCommandEvent enter(wxEVT_TEXT_ENTER, kvn_IOdialog::id_tcp_port);
    // Enter finishes the edit: the number in the field is stored and the input restarts once on
    // it.
    field->ProcessWindowEvent(enter);
    EXPECT_EQ(input->starts(), starts + 1);
    EXPECT_EQ(input->port(), wanted);
    EXPECT_EQ(config->get_int("/io/tcpgeneric/", "tcpgeneric_port", 0), wanted);

    // Leaving the field unchanged restarts nothing; an arrow step does.
    wxFocusEvent left(wxEVT_KILL_FOCUS, kvn_IOdialog::id_tcp_port);
    // Losing the focus also finishes an edit, but the field still equals the port in use, so the
    // count stays the same.
    field->ProcessWindowEvent(left);
    EXPECT_EQ(input->starts(), starts + 1);
    field->SetValue(wanted + 1);
    wxSpinEvent step(wxEVT_SPINCTRL, kvn_IOdialog::id_tcp_port);
    step.SetPosition(wanted + 1);
    field->ProcessWindowEvent(step);
    EXPECT_EQ(input->starts(), starts + 2);
    EXPECT_EQ(config->get_int("/io/tcpgeneric/", "tcpgeneric_port", 0), wanted + 1);
}
