// The External IO dialog's "DMX/Art-Net" page: DMX input logging, the
// Enttec widget, sACN with its universe mapping, Art-Net with its network
// card and node names, and CITP. "Open sACN", the universe spins, "Connect"
// and "..." act at once; the settings command fills and stores the rest.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "dialogs/kvn_IOdialog.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/desktop/kvn_render_blocking.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_iodmx.h"

namespace {

constexpr int dmx_border_px = 5;
constexpr int dmx_long_name_border_px = 2;
constexpr int dmx_spacer_px = 20;
constexpr int dmx_spin_width_dip = 40;
constexpr int dmx_spin_height_dip = 12;
constexpr int dmx_citp_port_width_px = 50;
constexpr int dmx_library_width_px = 150;
// Upper limit on the entries of the "Network Card" list; fill_network_cards() leaves out
// interfaces beyond it.
constexpr std::size_t dmx_max_network_cards = 32;
// Four numbers of three digits and three dots make 15 characters, so a full dotted IPv4 address
// just fits.
constexpr std::size_t dmx_network_card_text_max = 15;

const char* const library_tooltip =
    "Inside this library may be up to 255 Folders with\nup to 255 Media elements inside";

// Settings hold UTF-8 in std::string. This is the way in, and wxString::FromUTF8 is the way back
// to the controls.
std::string dmx_utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Expects the first number in the highest byte, so an address in network byte order on a
// little-endian machine would come out reversed. 0x01020304 gives 1, 2, 3 and 4, joined by dots.
std::string dotted(std::uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// Centred vertically, with the page's border.
const int dmx_centred = wxALL | wxALIGN_CENTER_VERTICAL;

// With centre false the label stays at the top of its cell. The text and the tooltip are both
// translated here, so callers pass the untranslated strings.
void add_label(wxWindow* box, wxSizer* grid, const char* text, bool centre = true, const char* tooltip = nullptr) {
    auto* label = new wxStaticText(box, wxID_ANY, wxGetTranslation(text));
    if (tooltip) label->SetToolTip(wxGetTranslation(tooltip));
    grid->Add(label, 0, centre ? dmx_centred : wxALL, dmx_border_px);
}

// Takes up one grid cell. The grids fill in the order of the Add calls, so leaving a spacer out
// would pull every later control one column to the left.
void add_spacer(wxSizer* grid, int flags = dmx_centred) {
    grid->Add(dmx_spacer_px, dmx_spacer_px, 0, flags, dmx_border_px);
}

// The initial value only lasts until stored settings are put in. It should lie between minimum and
// maximum.
wxSpinCtrl* make_spin(wxWindow* box, int minimum, int maximum, int initial, const char* tooltip = nullptr) {
    auto* spin = new wxSpinCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                minimum, maximum, initial);
    if (tooltip) spin->SetToolTip(wxGetTranslation(tooltip));
    return spin;
}

}  // namespace

// Only builds the controls, stacked in the order they are added. Stored values arrive later,
// through the settings command, fill_network_cards() and update_sacn_mapping_controls().
wxWindow* kvn_IOdialog::build_dmx_page(wxWindow* parent) {
    auto* page = new wxPanel(parent, id_dmx_page);
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* log_group = new wxStaticBoxSizer(wxHORIZONTAL, page, wxGetTranslation("Log DMX Input"));
    dmx_.log_dmx_input = new wxCheckBox(log_group->GetStaticBox(), wxID_ANY, wxGetTranslation("Log DMX Input"));
    log_group->Add(dmx_.log_dmx_input, 0, dmx_centred, dmx_border_px);
    column->Add(log_group, 0, wxALL | wxEXPAND, dmx_border_px);

    auto* devices_group = new wxStaticBoxSizer(wxHORIZONTAL, page, wxGetTranslation("DMX IO Devices"));
    dmx_.enttec = new wxCheckBox(devices_group->GetStaticBox(), wxID_ANY, wxGetTranslation("Enttec DMX USB Pro(r)"));
    devices_group->Add(dmx_.enttec, 0, dmx_centred, dmx_border_px);
    column->Add(devices_group, 0, wxALL | wxEXPAND, dmx_border_px);

    build_sacn_group(page, column);
    build_artnet_group(page, column);
    build_citp_group(page, column);
    page->SetSizer(column);
    return page;
}

void kvn_IOdialog::build_sacn_group(wxWindow* page, wxSizer* column) {
    auto* group = new wxStaticBoxSizer(wxVERTICAL, page, wxGetTranslation("sACN"));
    wxWindow* box = group->GetStaticBox();
    auto* grid = new wxFlexGridSizer(3, 5, 1, 1);
    dmx_.sacn_open = new wxCheckBox(box, id_sacn_open, wxGetTranslation("Open sACN"));
    grid->Add(dmx_.sacn_open, 0, dmx_centred, dmx_border_px);
    // The checkbox and four spacers fill the five columns of the first row, so each label below
    // starts a row of its own.
    for (int i = 0; i < 4; ++i) add_spacer(grid, wxALL | wxALIGN_CENTER);
    // The size is given in device-independent pixels and scaled to the display the box is on.
    const wxSize spin_size = box->FromDIP(wxSize(dmx_spin_width_dip, dmx_spin_height_dip));
    const char* const row_labels[2] = {"sACN Universe", "KVN Universe"};
    const int row_maximum[2] = {65536, 4};
    for (int row = 0; row < 2; ++row) {
        add_label(box, grid, row_labels[row]);
        for (int pair = 0; pair < kvn_sacn_spin_count / 2; ++pair) {
            // Both rows start out as 1, 2, 3 and so on, which maps each universe to the one with
            // the same number until the stored mapping is shown.
            wxSpinCtrl* spin = make_spin(box, 1, row_maximum[row], pair + 1);
            // At least that size: the toolkit cannot draw a smaller spin.
            wxSize size = spin_size;
            size.IncTo(spin->GetBestSize());
            spin->SetMinSize(size);
            grid->Add(spin, 0, wxALL, dmx_border_px);
            // Spins are made row by row but kept pair by pair: the sACN universe of a pair sits at
            // an even slot and its KVN universe right after it. Pair 1 uses slots 2 and 3.
            // OnSacnUniverseMapping() stores them in this order and sacn_spin_values() is read
            // back in it, so a change here would alter the meaning of saved mappings.
            dmx_.sacn_spins[static_cast<std::size_t>(pair * 2 + row)] = spin;
        }
    }
    group->Add(grid, 0, wxEXPAND);
    column->Add(group, 0, wxALL | wxEXPAND, dmx_border_px);
}

void kvn_IOdialog::build_artnet_group(wxWindow* page, wxSizer* column) {
    auto* group = new wxStaticBoxSizer(wxHORIZONTAL, page, wxGetTranslation("Art-Net"));
    wxWindow* box = group->GetStaticBox();
    // Each row has six cells. The first ends in one spacer, the second is three pairs of label and
    // spin, and the third is two pairs and two spacers.
    auto* grid = new wxFlexGridSizer(3, 6, 0, 0);
    dmx_.open_artnet = new wxCheckBox(box, id_open_artnet, wxGetTranslation("Open Art-Net"));
    dmx_.receive_local = new wxCheckBox(box, wxID_ANY, wxGetTranslation("Receive local"));
    dmx_.receive_local->SetToolTip(
        wxGetTranslation("Receive Art-Net sent locally.\nUseful when working with console software.\nDo not use with "
                         "Art-Net grabbers"));
    dmx_.network_card = new wxChoice(box, wxID_ANY);
    grid->Add(dmx_.open_artnet, 0, dmx_centred, dmx_border_px);
    grid->Add(dmx_.receive_local, 0, dmx_centred, dmx_border_px);
    add_label(box, grid, "Network Card");
    grid->Add(dmx_.network_card, 0, wxALL, dmx_border_px);
    // No pointer to the button is kept; its id is what ties it to a handler.
    grid->Add(new wxButton(box, id_artnet_connect, wxGetTranslation("Connect")), 0, dmx_centred, dmx_border_px);
    add_spacer(grid);

    add_label(box, grid, "Subnet");
    // Subnets count from 0, so 0 to 15 gives the 16 the tooltip speaks of. The first universe
    // counts the same way.
    dmx_.subnet = make_spin(box, 0, 15, 0, "Art-Net allows max. 16 Subnets");
    grid->Add(dmx_.subnet, 0, dmx_centred, dmx_border_px);
    add_label(box, grid, "First Universe");
    dmx_.first_universe = make_spin(box, 0, 15, 0, "Index of first universe");
    grid->Add(dmx_.first_universe, 0, dmx_centred, dmx_border_px);
    add_label(box, grid, "Universe Count");
    dmx_.universe_count =
        make_spin(box, 1, 4, 1, "Art-Net allows max. 16 universes,\n so first plus Count must not exceed 16");
    grid->Add(dmx_.universe_count, 0, dmx_centred, dmx_border_px);

    add_label(box, grid, "Short Name");
    dmx_.short_name = new wxTextCtrl(box, wxID_ANY, wxEmptyString);
    grid->Add(dmx_.short_name, 0, dmx_centred, dmx_border_px);
    add_label(box, grid, "Long Name");
    dmx_.long_name = new wxTextCtrl(box, wxID_ANY, wxEmptyString);
    grid->Add(dmx_.long_name, 0, dmx_centred, dmx_long_name_border_px);
    add_spacer(grid);
    add_spacer(grid);
    group->Add(grid, 0, wxEXPAND);
    column->Add(group, 0, wxALL | wxEXPAND, dmx_border_px);
}

void kvn_IOdialog::build_citp_group(wxWindow* page, wxSizer* column) {
    auto* group = new wxStaticBoxSizer(wxHORIZONTAL, page, wxGetTranslation("CITP"));
    wxWindow* box = group->GetStaticBox();
    auto* grid = new wxFlexGridSizer(4, 3, 0, 0);
    // The third column takes the spare width, so the name and path fields, added with wxEXPAND,
    // grow with the dialog.
    grid->AddGrowableCol(2);
    dmx_.open_citp = new wxCheckBox(box, id_open_citp, wxGetTranslation("Open CITP(r)(p)(s)"));
    dmx_.fixture_mode = new wxCheckBox(box, wxID_ANY, wxGetTranslation("Fixture Mode(r)"));
    dmx_.fixture_mode->SetToolTip(
        wxGetTranslation("Translates 'active' in  /kvn/track/active\nRecommended for most Personalities."));
    grid->Add(dmx_.open_citp, 0, dmx_centred, dmx_border_px);
    grid->Add(dmx_.fixture_mode, 0, dmx_centred, dmx_border_px);
    add_spacer(grid);

    add_label(box, grid, "CITP TCP Port(r)", false,
              "TCP Listening Port ( Not 4809! ). Must not interfere with other applications");
    add_spacer(grid);
    // The range is that of a 16-bit port number, and 60000 shows until a stored port replaces it.
    dmx_.citp_port = make_spin(box, 0, 65535, 60000);
    dmx_.citp_port->SetMinSize(wxSize(dmx_citp_port_width_px, -1));
    grid->Add(dmx_.citp_port, 0, wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, dmx_border_px);

    add_label(box, grid, "CITP Name(r)", false, library_tooltip);
    add_spacer(grid);
    dmx_.citp_name = new wxTextCtrl(box, wxID_ANY, wxEmptyString);
    grid->Add(dmx_.citp_name, 0, wxALL | wxEXPAND, dmx_border_px);

    add_label(box, grid, "CITP Footage Library Base Path", false, library_tooltip);
    grid->Add(new wxButton(box, id_citp_library_dir, "..."), 0, wxALL, dmx_border_px);
    dmx_.library_folder = new wxTextCtrl(box, wxID_ANY, wxEmptyString);
    dmx_.library_folder->SetMinSize(wxSize(dmx_library_width_px, -1));
    grid->Add(dmx_.library_folder, 0, wxALL | wxEXPAND, dmx_border_px);
    group->Add(grid, 1, wxEXPAND);
    column->Add(group, 1, wxALL | wxEXPAND, dmx_border_px);
}

// Also shows the stored footage library path, so a call discards whatever was typed in that field
// but not yet stored. The list is rebuilt from nothing and no card is selected afterwards;
// selecting one is left to the caller.
void kvn_IOdialog::fill_network_cards() {
    dmx_.network_card->Clear();
    // A function set in devices_ takes the place of the system query, which lets the list come
    // from another source.
    const std::vector<kvn_ipv4_interface> found = devices_.interfaces ? devices_.interfaces() : ipv4_interfaces();
    const std::size_t count = std::min(found.size(), dmx_max_network_cards);
    for (std::size_t i = 0; i < count; ++i) {
        std::string text = dotted(found[i].address);
        // The min matters: resizing a shorter text straight to 15 would pad it with null
        // characters, which would then become part of the entry.
        text.resize(std::min(text.size(), dmx_network_card_text_max));
        dmx_.network_card->Append(wxString::FromUTF8(text));
    }
    dmx_.library_folder->SetValue(
        wxString::FromUTF8(config_.get(kvn_settings::io_dmx_artnet_citp_footage_library_base_dir)));
}

// Gives null if there is no receiver called "dmx" or if it is of another type. Each caller tests
// for this, and the settings are stored all the same.
kvn_iodmx* kvn_IOdialog::dmx_receiver() const { return dynamic_cast<kvn_iodmx*>(receivers_.find("dmx")); }

// Brings the spins in line with the "Open sACN" box and the stored mapping. Call it after the box
// has changed: enabling and binding both follow the box, not the stored open setting.
void kvn_IOdialog::update_sacn_mapping_controls() {
    const std::array<int, kvn_sacn_spin_count> values =
        sacn_spin_values(config_.get(kvn_settings::io_dmx_sacn_sacn_universe_mapping));
    const bool open = dmx_.sacn_open->IsChecked();
    for (std::size_t i = 0; i < dmx_.sacn_spins.size(); ++i) {
        wxSpinCtrl* spin = dmx_.sacn_spins[i];
        spin->Enable(open);
        // Unbound first, so that a spin is never bound twice.
        spin->Unbind(wxEVT_SPINCTRL, &kvn_IOdialog::OnSacnUniverseMapping, this);
        if (open) spin->Bind(wxEVT_SPINCTRL, &kvn_IOdialog::OnSacnUniverseMapping, this);
        // Set whether sACN is open or not, so the disabled spins still show the stored mapping.
        spin->SetValue(values[i]);
    }
    // Remembers whether the handlers are bound now; it has to change together with the binding in
    // the loop above.
    sacn_spins_bound_ = open;
}

void kvn_IOdialog::OnSacnOpen(wxCommandEvent&) {
    // Stored before open_sacn(), which takes no arguments and so cannot be told the new state
    // directly. The call is made when the box is cleared too, not just when it is ticked.
    config_.set(kvn_settings::io_dmx_sacn_sacn_open, dmx_.sacn_open->IsChecked());
    if (kvn_iodmx* dmx = dmx_receiver()) dmx->open_sacn();
    update_sacn_mapping_controls();
}

// Bound only while "Open sACN" is ticked. A change to one spin stores the whole mapping, in slot
// order, and then calls open_sacn() so that the receiver can take it up.
void kvn_IOdialog::OnSacnUniverseMapping(wxSpinEvent&) {
    std::vector<int> values;
    for (const wxSpinCtrl* spin : dmx_.sacn_spins) values.push_back(spin->GetValue());
    config_.set(kvn_settings::io_dmx_sacn_sacn_universe_mapping, values);
    if (kvn_iodmx* dmx = dmx_receiver()) dmx->open_sacn();
}

// Handles "Connect". All Art-Net settings on the page are stored first, because open_artnet() gets
// no arguments. They stay stored even if there is no receiver or opening fails.
void kvn_IOdialog::OnArtnetNetworkInterface(wxCommandEvent&) {
    namespace s = kvn_settings;
    const int card = dmx_.network_card->GetSelection();
    // GetString() needs a valid index, so a list without a selection stores an empty string
    // instead. Otherwise the dotted text itself is stored, not its position, which could change
    // when interfaces come or go.
    config_.set(s::io_dmx_artnet_networkinterface,
                card == wxNOT_FOUND ? std::string() : dmx_utf8(dmx_.network_card->GetString(card)));
    config_.set(s::io_dmx_artnet_shortname, dmx_utf8(dmx_.short_name->GetValue()));
    config_.set(s::io_dmx_artnet_longname, dmx_utf8(dmx_.long_name->GetValue()));
    config_.set(s::io_dmx_artnet_firstuniverse, dmx_.first_universe->GetValue());
    config_.set(s::io_dmx_artnet_subnet, dmx_.subnet->GetValue());
    config_.set(s::io_dmx_artnet_universe_count, dmx_.universe_count->GetValue());
    config_.set(s::io_dmx_artnet_receive_local, dmx_.receive_local->IsChecked());
    config_.set(s::io_dmx_artnet_open_artnet, dmx_.open_artnet->IsChecked());
    kvn_iodmx* dmx = dmx_receiver();
    // Without a receiver there is nothing to open, so the handler ends with no message.
    if (!dmx) return;
    // The Art-Net thread is taken down and made again: no frame meanwhile.
    render_block_scope quiet;
    // The block on rendering lasts until the function returns, and so also covers the time the
    // message box is open.
    const bool success = dmx->open_artnet();
    kvn_messagebox box(dialogs_, config_, this, success ? "Success" : "Error: check log window",
                       "Change Art-Net IP Address", wxOK);
    box.ShowModal();
}

void kvn_IOdialog::OnOpenCitp(wxCommandEvent&) {
    // The question is asked only on ticking the box; clearing it leaves Fixture Mode as it is.
    if (!dmx_.open_citp->IsChecked()) return;
    const char* question = "Activate Fixture Mode, too? ( recommended )";
    kvn_messagebox ask(dialogs_, config_, nullptr, question, question, wxYES_NO);
    // "No" does not clear a Fixture Mode that is already ticked. Only the checkbox changes here;
    // nothing is written to the settings.
    if (ask.ShowModal() == wxID_YES) dmx_.fixture_mode->SetValue(true);
}

void kvn_IOdialog::OnCitpFootageLibraryDir(wxCommandEvent&) {
    kvn_file_dialog_request request;
    request.folder = true;
    request.message = wxGetTranslation("CITP Footage Library Base Path");
    // The chooser starts in the stored folder, not in a path typed into the field but not yet
    // stored.
    request.default_dir = wxString::FromUTF8(config_.get(kvn_settings::io_dmx_artnet_citp_footage_library_base_dir));
    request.style = wxDD_DEFAULT_STYLE | wxRESIZE_BORDER;
    request.position = wxDefaultPosition;
    request.window_name = "wxDirCtrl";
    const kvn_file_dialog_answer answer = dialogs_.show_file_dialog(GetParent(), request);
    // Cancelling leaves both the setting and the field untouched.
    if (!answer.confirmed) return;
    // Setting and field are changed together. If only the field were set, the next
    // fill_network_cards() would put the old path back.
    config_.set(kvn_settings::io_dmx_artnet_citp_footage_library_base_dir, dmx_utf8(answer.path));
    dmx_.library_folder->SetValue(answer.path);
}
