// The External IO dialog's "Barco e2" page: the TCP text input switched on
// and off and its port, both written at once and followed by a restart of
// the input (kept after Cancel), and its logging switch (stored on OK). A
// port typed digit by digit restarts the input once, when the edit is
// finished (Enter, the field losing the focus, an arrow step), so no port
// on the way is ever opened.
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "dialogs/kvn_IOdialog.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "io/kvn_tcpgeneric_input.h"

namespace {

constexpr int tcp_border_px = 5;

}  // namespace

wxWindow* kvn_IOdialog::build_tcp_page(wxWindow* parent) {
    auto* page = new wxPanel(parent, wxID_ANY);
    auto* group = new wxStaticBoxSizer(wxHORIZONTAL, page, wxGetTranslation("Generic TCP Port"));
    wxWindow* box = group->GetStaticBox();
    tcp_.open = new wxCheckBox(box, id_tcp_open, wxGetTranslation("Open Generic TCP Receiver Port"));
    tcp_.open->SetToolTip(
        wxGetTranslation("Open generic TCP port. Often used for communication with e.g. Barco Event Master devices."));
    tcp_.port = new wxSpinCtrl(box, id_tcp_port, "8080", wxDefaultPosition, wxDefaultSize,
                               wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, 65535, 8080);
    tcp_.port->Bind(wxEVT_KILL_FOCUS, &kvn_IOdialog::OnTcpPortFocusLost, this);
    tcp_.log_input = new wxCheckBox(box, wxID_ANY, wxGetTranslation("Log Input"));
    group->Add(tcp_.open, 0, wxALL | wxALIGN_CENTER_VERTICAL, tcp_border_px);
    group->Add(new wxStaticText(box, wxID_ANY, wxGetTranslation("Port Number")), 0, wxALL | wxALIGN_CENTER_VERTICAL,
               tcp_border_px);
    group->Add(tcp_.port, 0, wxALL, tcp_border_px);
    group->Add(tcp_.log_input, 0, wxALL, tcp_border_px);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(group, 0, wxALL | wxEXPAND, tcp_border_px);
    page->SetSizer(column);
    return page;
}

void kvn_IOdialog::OnTcpGenericOpen(wxCommandEvent&) {
    config_.set(kvn_settings::io_tcpgeneric_tcpgeneric_open, tcp_.open->IsChecked());
    if (devices_.tcp) devices_.tcp->tcpgeneric_open_receiver();
}

void kvn_IOdialog::OnTcpGenericPort(wxSpinEvent&) { apply_tcp_port(tcp_.port->GetValue()); }

void kvn_IOdialog::OnTcpPortEnter(wxCommandEvent&) { apply_tcp_port(tcp_.port->GetValue()); }

void kvn_IOdialog::OnTcpPortFocusLost(wxFocusEvent& event) {
    apply_tcp_port(tcp_.port->GetValue());
    event.Skip();
}

void kvn_IOdialog::OnTcpPortText(wxCommandEvent&) {}

void kvn_IOdialog::apply_tcp_port(int port) {
    // The field shows the stored port until the operator changes it.
    if (applied_tcp_port_ < 0) applied_tcp_port_ = config_.get(kvn_settings::io_tcpgeneric_tcpgeneric_port);
    if (port == applied_tcp_port_) return;
    applied_tcp_port_ = port;
    config_.set(kvn_settings::io_tcpgeneric_tcpgeneric_port, port);
    if (devices_.tcp) devices_.tcp->tcpgeneric_open_receiver();
}
