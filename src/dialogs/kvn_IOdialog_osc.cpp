// The External IO dialog's OSC page: receiving, time and clip sync, the
// reply channel, the serial line, Universe Show Control and sending with
// its filter. The settings command fills and stores its controls; the page
// only shows and hides its groups.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/kvn_IOdialog.h"

namespace {

constexpr int osc_border_px = 5;
constexpr int osc_label_border_px = 2;
constexpr int osc_spacer_px = 20;
// This height is in device-independent pixels and goes through FromDIP before use; the other sizes
// here are passed on as plain pixels.
constexpr int osc_filter_min_height_dip = 100;
constexpr int osc_scroll_step_px = 10;

const char* const host_tooltip = "Choose a range or type in your own. '255' defines subnets.";
const char* const filter_tooltip =
    "OSC sending filter: +|-,*token*,[comment(optional)]\n+,*translationX*,osc adresspatterns must contain "
    "'translationX'\n-,*speed*, osc adresspatterns must not contain 'speed'\n";

// Makes controls inside one titled group, laid out in a row.
class osc_group {
public:
    // box_ is read from sizer_, which works because sizer_ is declared first and so initialised
    // first. The group object is only a helper on the stack and deletes nothing: its sizer has to
    // be added to the page's column, which then owns it.
    osc_group(wxWindow* page, const char* title)
        : sizer_(new wxStaticBoxSizer(wxHORIZONTAL, page, wxGetTranslation(title))), box_(sizer_->GetStaticBox()) {}

    wxStaticBoxSizer* sizer() const { return sizer_; }
    wxWindow* box() const { return box_; }

    // Without a tooltip text none is set. The box gets wxID_ANY, so a control that must be found
    // by a fixed id cannot be made here.
    wxCheckBox* check(const char* label, const char* tooltip = nullptr, int border = osc_border_px) {
        auto* made = new wxCheckBox(box_, wxID_ANY, wxGetTranslation(label));
        if (tooltip) made->SetToolTip(wxGetTranslation(tooltip));
        sizer_->Add(made, 0, wxALL | wxALIGN_CENTER_VERTICAL, border);
        return made;
    }
    void label(const char* text, int border = osc_border_px) {
        sizer_->Add(new wxStaticText(box_, wxID_ANY, wxGetTranslation(text)), 0, wxALL | wxALIGN_CENTER_VERTICAL,
                    border);
    }
    // The text argument stays empty and the number comes from initial, which should lie between
    // minimum and maximum. With centred false the field keeps the top of the row instead of its
    // middle.
    wxSpinCtrl* spin(int minimum, int maximum, int initial, const char* tooltip = nullptr, bool centred = true) {
        auto* made = new wxSpinCtrl(box_, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                    minimum, maximum, initial);
        if (tooltip) made->SetToolTip(wxGetTranslation(tooltip));
        sizer_->Add(made, 0, centred ? wxALL | wxALIGN_CENTER_VERTICAL : wxALL, osc_border_px);
        return made;
    }
    // Needs at least one entry, because entries[0] is the starting text. No read-only style is
    // given, so the operator can also type an address that is not in the list.
    wxComboBox* hosts(const wxArrayString& entries) {
        auto* made = new wxComboBox(box_, wxID_ANY, entries[0], wxDefaultPosition, wxDefaultSize, entries);
        made->SetSelection(0);
        made->SetToolTip(wxGetTranslation(host_tooltip));
        sizer_->Add(made, 0, wxALL | wxALIGN_CENTER_VERTICAL, osc_border_px);
        return made;
    }

private:
    wxStaticBoxSizer* sizer_;
    wxWindow* box_;
};

wxArrayString host_entries() {
    wxArrayString entries;
    entries.Add("10.0.0.2");
    entries.Add("192.168.0.10");
    entries.Add("192.168.0.255");
    return entries;
}

}  // namespace

wxWindow* kvn_IOdialog::build_osc_page(wxWindow* parent) {
    auto* page = new wxScrolledWindow(parent, id_osc_page);
    // A scrolled window scrolls only once it has a scroll rate; without this line, groups beyond
    // the visible height could not be reached.
    page->SetScrollRate(osc_scroll_step_px, osc_scroll_step_px);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The receive groups must come first: that method assigns osc_groups_ as a whole, and the send
    // group is then appended to it. In the reverse order the assignment would drop the send group,
    // which would then no longer be hidden with the others.
    build_osc_receive_groups(page, column);
    build_osc_send_group(page, column);
    page->SetSizer(column);
    return page;
}

void kvn_IOdialog::build_osc_receive_groups(wxWindow* page, wxSizer* column) {
    osc_group receive(page, "Receive OSC");
    osc_.receive = receive.check("Receive OSC(r)(s)(p)", "Check this to listen to OSC commands");
    receive.label("Listen on port");
    osc_.receive_port =
        receive.spin(1, 65535, 7000, "Port number to open. If you have a webserver port '80' may be in use already");
    osc_.dump_received = receive.check("Log received data", nullptr, osc_label_border_px);
    osc_.silent_resolver_error =
        receive.check("Silent OSC resolve errors", "Display resolving failure only in log window (no error dialog)");
    receive.label("MTU Size(r)");
    osc_.mtu_size = receive.spin(1, 65536, 8192, "The maximum packet size your network allows.", false);

    osc_group broadcast(page, "Broadcast And Receive Time");
    osc_.timesync = broadcast.check("Broadcast And Receive Time Over OSC(r)(s)",
                                    "Check this to sync a pool of Kovanta programs.\nLowest IP will be master");
    broadcast.label("To host/subnet");
    // This list offers only a subnet address, unlike the host_entries() choices used for replies
    // and sending.
    wxArrayString broadcast_entries;
    broadcast_entries.Add("192.168.0.255");
    osc_.broadcast_address = broadcast.hosts(broadcast_entries);
    osc_.distribute_io_events =
        broadcast.check("Forward IO Events", "Enable this on the master\nbut not on the slaves");
    osc_.synchronize_clips = broadcast.check(
        "Synchronize clips", "Sync clips and layers between machines. Clips must be at the same layer and track.");

    osc_group reply(page, "OSC reply channel");
    osc_.sendingreply =
        reply.check("Send OSC command replies", "Check this to send OSC commands. Be aware of network traffic issues.");
    reply.label("To host/subnet");
    osc_.reply_address = reply.hosts(host_entries());
    reply.label("To Port");
    osc_.reply_port = reply.spin(1, 65535, 7002, "The port you send your replies to.");
    osc_.sendlivesign = reply.check("Send periodical livesign");

    osc_group rs232(page, "OSC via RS232(e)");
    osc_.rs232_connect = rs232.check("Connect on start (r)");
    rs232.label("Com Port", osc_label_border_px);
    osc_.rs232_comport = rs232.spin(1, 64, 1);
    osc_.rs232_translate_int = rs232.check("Translate Integer Range ( 0..65535, Creston etc )");

    osc_group universe(page, "Universe Show Control Connection");
    // Made by hand rather than with check(), because it needs its own id instead of wxID_ANY. It
    // still goes into the group's sizer with the same flags and border as the other boxes.
    osc_.universe_showcontrol = new wxCheckBox(universe.box(), id_universe_showcontrol,
                                               wxGetTranslation("Listen to Universe Show Control (r)(s)(p)"));
    osc_.universe_showcontrol->SetToolTip(
        wxGetTranslation("Activate communication with Universe. Automatically choose ports and send live sign."));
    universe.sizer()->Add(osc_.universe_showcontrol, 0, wxALL | wxALIGN_CENTER_VERTICAL, osc_border_px);

    // The order in this list is the order of the groups down the page; the send group follows
    // below them.
    for (wxStaticBoxSizer* group : {receive.sizer(), broadcast.sizer(), reply.sizer(), rs232.sizer(), universe.sizer()})
        column->Add(group, 0, wxALL | wxEXPAND, osc_border_px);
    // The Universe group is left out on purpose of hiding: it holds the check box that switches
    // the others, so it must stay visible for the operator to bring them back. This assignment
    // also replaces whatever the vector held before.
    osc_groups_ = {receive.sizer(), broadcast.sizer(), reply.sizer(), rs232.sizer()};
}

void kvn_IOdialog::build_osc_send_group(wxWindow* page, wxSizer* column) {
    osc_group send(page, "Send OSC ( Useful to sync a pool of Kovanta systems )");
    wxWindow* box = send.box();
    // Two rows of five cells, filled row by row, so the order of the Add calls decides the place
    // of each control. The first row takes the check box, a label, the address, a label and the
    // port.
    auto* grid = new wxFlexGridSizer(2, 5, 0, 0);
    // Column 4 is the last one, with the port above and the filter below. It takes the spare
    // width, so the filter text grows with the dialog.
    grid->AddGrowableCol(4);
    osc_.send = new wxCheckBox(box, wxID_ANY, wxGetTranslation("Send OSC(s)(p)"));
    osc_.send->SetToolTip(wxGetTranslation("Check this to send OSC commands. Be aware of network traffic issues."));
    const wxArrayString entries = host_entries();
    osc_.send_address = new wxComboBox(box, wxID_ANY, entries[0], wxDefaultPosition, wxDefaultSize, entries);
    osc_.send_address->SetSelection(0);
    osc_.send_address->SetToolTip(wxGetTranslation(host_tooltip));
    osc_.send_port =
        new wxSpinCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 65535, 7001);
    osc_.send_port->SetToolTip(wxGetTranslation("The port you send to. Other applications must listen to this port."));
    osc_.filter = new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    // The -1 leaves the width without a minimum of its own; only the height is fixed from below.
    osc_.filter->SetMinSize(wxSize(-1, box->FromDIP(osc_filter_min_height_dip)));
    osc_.filter->SetToolTip(wxGetTranslation(filter_tooltip));
    const int centred = wxALL | wxALIGN_CENTER_VERTICAL;
    grid->Add(osc_.send, 0, centred, osc_border_px);
    grid->Add(new wxStaticText(box, wxID_ANY, wxGetTranslation("To host/subnet")), 0, centred, osc_border_px);
    grid->Add(osc_.send_address, 0, centred, osc_border_px);
    grid->Add(new wxStaticText(box, wxID_ANY, wxGetTranslation("To Port")), 0, centred, osc_border_px);
    grid->Add(osc_.send_port, 0, centred, osc_border_px);
    // Three empty cells open the second row, so the filter's label lands in column 3 and the
    // filter in column 4: 3 + 1 + 1 = 5. Adding or removing a control above means adjusting this
    // count.
    for (int i = 0; i < 3; ++i) grid->Add(osc_spacer_px, osc_spacer_px);
    grid->Add(new wxStaticText(box, wxID_ANY, wxGetTranslation("Filter string")), 0, wxALL, osc_border_px);
    grid->Add(osc_.filter, 1, wxALL | wxEXPAND, osc_border_px);
    send.sizer()->Add(grid, 1, wxEXPAND);
    column->Add(send.sizer(), 0, wxALL | wxEXPAND, osc_border_px);
    // Appends to the list that build_osc_receive_groups() has set, so the Universe switch hides
    // this group too.
    osc_groups_.push_back(send.sizer());
}

// Hides the ordinary OSC groups while Universe Show Control is checked and shows them again when
// it is not. The settings in the hidden controls are kept, since only their visibility changes.
void kvn_IOdialog::OnUniverseShowControl(wxCommandEvent&) {
    // While the dialog itself is not shown, the event leaves the groups as they are.
    if (!IsShown()) return;
    const bool universe = osc_.universe_showcontrol->IsChecked();
    // ShowItems reaches everything in the group's sizer, nested sizers included, so the labels and
    // the filter grid follow as well.
    for (wxStaticBoxSizer* group : osc_groups_) group->ShowItems(!universe);
    Layout();
    // The page has a sizer of its own, and laying it out again closes the gaps that hidden groups
    // leave. It is looked up by the id given in build_osc_page().
    if (wxWindow* page = FindWindow(id_osc_page)) page->Layout();
}
