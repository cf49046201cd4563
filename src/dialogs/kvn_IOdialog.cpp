// The External IO dialog as a whole: construction, the event table, the
// notebook's page changes, closing, Escape and the exclusive key delivery.
#include "dialogs/kvn_IOdialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_iobase.h"
#include "widgets/events/kvn_eventreceiver_dispatch.h"

namespace {
constexpr int io_dialog_border_px = 5;
}  // namespace

// Labels and names run in the same order, one pair per receiver. The stored last choice is an
// index into this order, so moving an entry makes existing settings open another receiver.
const char* const kvn_IOdialog::receiver_labels[receiver_count] = {"DMX", "Midi", "Keyboard", "Wii", "Timer", "Tuio"};
const char* const kvn_IOdialog::receiver_names[receiver_count] = {"dmx", "midi", "keyboard", "wii", "timer", "tuio"};

// clang-format off
wxBEGIN_EVENT_TABLE(kvn_IOdialog, wxDialog)
    EVT_NOTEBOOK_PAGE_CHANGED(id_notebook, kvn_IOdialog::OnPageChanged)
    EVT_NOTEBOOK_PAGE_CHANGING(id_notebook, kvn_IOdialog::OnPageChanging)
    EVT_CHOICE(id_receiver, kvn_IOdialog::OnReceiverChoice)
    EVT_LIST_END_LABEL_EDIT(id_event_list, kvn_IOdialog::OnEndLabelEdit)
    EVT_LIST_ITEM_SELECTED(id_event_list, kvn_IOdialog::OnItemSelected)
    EVT_LIST_ITEM_DESELECTED(id_event_list, kvn_IOdialog::OnItemDeselected)
    EVT_LIST_ITEM_FOCUSED(id_event_list, kvn_IOdialog::OnItemFocused)
    EVT_BUTTON(id_move_up, kvn_IOdialog::OnMoveUp)
    EVT_BUTTON(id_move_down, kvn_IOdialog::OnMoveDown)
    EVT_BUTTON(id_add, kvn_IOdialog::OnAdd)
    EVT_BUTTON(id_remove, kvn_IOdialog::OnRemove)
    EVT_BUTTON(id_copy, kvn_IOdialog::OnCopy)
    EVT_BUTTON(id_reindex, kvn_IOdialog::OnReIndex)
    EVT_BUTTON(id_clear_all, kvn_IOdialog::OnClearAll)
    EVT_BUTTON(id_load, kvn_IOdialog::OnLoad)
    EVT_BUTTON(id_insert, kvn_IOdialog::OnInsert)
    EVT_BUTTON(id_save, kvn_IOdialog::OnSave)
    EVT_BUTTON(id_save_html, kvn_IOdialog::OnSaveHtml)
    EVT_BUTTON(id_learn, kvn_IOdialog::OnLearn)
    EVT_CHOICE(id_event_suggestion, kvn_IOdialog::OnEventSuggestion)
    EVT_CHOICE(id_io_map, kvn_IOdialog::OnIoMapChanged)
    EVT_COMBOBOX(id_type, kvn_IOdialog::OnTypeChoice)
    EVT_BUTTON(id_apply, kvn_IOdialog::OnApply)
    EVT_CHECKBOX(id_show_js_console, kvn_IOdialog::OnShowJsConsole)
    EVT_CHECKBOX(id_sacn_open, kvn_IOdialog::OnSacnOpen)
    EVT_BUTTON(id_artnet_connect, kvn_IOdialog::OnArtnetNetworkInterface)
    EVT_CHECKBOX(id_open_citp, kvn_IOdialog::OnOpenCitp)
    EVT_BUTTON(id_citp_library_dir, kvn_IOdialog::OnCitpFootageLibraryDir)
    EVT_CHECKBOX(id_universe_showcontrol, kvn_IOdialog::OnUniverseShowControl)
    EVT_CHECKBOX(id_tcp_open, kvn_IOdialog::OnTcpGenericOpen)
    EVT_SPINCTRL(id_tcp_port, kvn_IOdialog::OnTcpGenericPort)
    EVT_TEXT(id_tcp_port, kvn_IOdialog::OnTcpPortText)
    EVT_TEXT_ENTER(id_tcp_port, kvn_IOdialog::OnTcpPortEnter)
    EVT_BUTTON(id_audio_reopen, kvn_IOdialog::OnOpenAudioDevice)
    EVT_SPINCTRL(id_visible_channels, kvn_IOdialog::OnVisibleAudioChannelCount)
    EVT_KEY_DOWN(kvn_IOdialog::OnKeyDown)
    EVT_KEY_UP(kvn_IOdialog::OnKeyUp)
    EVT_CLOSE(kvn_IOdialog::OnClose)
wxEND_EVENT_TABLE()
// clang-format on

kvn_IOdialog::kvn_IOdialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                           const wxSize& size, kvn_config& config, kvn_io_receivers& receivers,
                           kvn_modal_dialogs& dialogs, const kvn_io_dialog_devices& devices)
    : wxDialog(parent, id, title, position, size, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxWANTS_CHARS, "dialog"),
      config_(config),
      receivers_(receivers),
      dialogs_(dialogs),
      devices_(devices) {
    SetTitle(wxGetTranslation("Midi,Keyboard,DMX"));

    // The notebook and its pages belong to their parent windows, which destroy them; the pointers
    // kept in the dialog are never deleted by it.
    notebook_ = new wxNotebook(this, id_notebook, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    notebook_->AddPage(build_map_page(notebook_), wxGetTranslation("DMX/MIDI/Keyboard Events"), false);
    notebook_->AddPage(build_dmx_page(notebook_), wxGetTranslation("DMX/Art-Net"), false);
    notebook_->AddPage(build_osc_page(notebook_), wxGetTranslation("OSC"), false);
    notebook_->AddPage(build_tcp_page(notebook_), wxGetTranslation("Barco e2"), false);
    notebook_->AddPage(build_midi_page(notebook_), wxGetTranslation("MIDI/Generators"), false);
    notebook_->AddPage(build_audio_page(notebook_), wxGetTranslation("Audio Devices"), false);
    notebook_->AddPage(build_wii_page(notebook_), wxGetTranslation("Wii"), false);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, wxGetTranslation("OK")), 0, wxALL, io_dialog_border_px);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("Cancel")), 0, wxALL, io_dialog_border_px);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(notebook_, 1, wxEXPAND);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    // The fitted size replaces the one passed in, and it has to be settled before the dialog is
    // centred on its parent.
    SetSizerAndFit(column);
    Layout();
    CentreOnParent();

    // These calls fill controls that the page builders created, so they must stay after the pages
    // are added.
    update_audio_controls();
    fill_action_lists();
    fill_network_cards();
    // From here on the dialog takes the program's keys through handle_event, until release in the
    // destructor gives them back.
    grab();
    // The editor setup is guarded so that a failure in it does not stop the remaining steps of
    // construction.
    guarded_editor_operation([this] { setup_script_editor(); });

    dmx_.sacn_open->SetValue(config_.get(kvn_settings::io_dmx_sacn_sacn_open));
    // Setting the check box from code sends no event, so the universe spins have to be brought in
    // line with it by hand.
    update_sacn_mapping_controls();

    // A stored entry outside the list leaves no receiver chosen.
    const int last = config_.get(kvn_settings::io_dialogsettings_lastopen);
    if (last >= 0 && last < receiver_count)
        receiver_choice_->SetSelection(last);
    else
        receiver_choice_->SetSelection(wxNOT_FOUND);
    // SetSelection sends no event either, so the handler is called directly with an event built
    // here. It also runs when nothing is chosen, and then carries wxNOT_FOUND.
    wxCommandEvent choice(wxEVT_CHOICE, id_receiver);
    choice.SetInt(receiver_choice_->GetSelection());
    OnReceiverChoice(choice);
}

kvn_IOdialog::~kvn_IOdialog() {
    // The port field loses the focus while the toolkit takes it down, after
    // the dialog's own parts are gone.
    tcp_.port->Unbind(wxEVT_KILL_FOCUS, &kvn_IOdialog::OnTcpPortFocusLost, this);
    // The edited copies must go back to the receiver before clear_lines drops them; in the other
    // order the last changes would be lost. The receiver therefore has to be alive still when the
    // dialog is destroyed.
    check_changes_and_update_iobase();
    clear_lines();
    release();
}

// The keyboard receiver's own result is ignored: the key counts as consumed even when no such
// receiver exists, which keeps it from the widgets. The cast finds out whether the receiver takes
// key events at all.
t_eventreceiver_event_result kvn_IOdialog::handle_event(kvn_wxkeyevent event) {
    if (kvn_iobase* keyboard = receivers_.find("keyboard")) {
        if (auto* key_receiver = dynamic_cast<kvn_eventreceiver<kvn_wxkeyevent>*>(keyboard))
            key_receiver->handle_event(event);
    }
    return t_eventreceiver_event_result::event_consumed;
}

// Applies the show control state anew after each page change. The event built here has no checked
// state set, so a handler reading it from the event would see false whatever the box shows.
void kvn_IOdialog::OnPageChanged(wxBookCtrlEvent& event) {
    wxCommandEvent check(wxEVT_CHECKBOX, id_universe_showcontrol);
    OnUniverseShowControl(check);
    event.Skip();
}

// Runs while the old page is still showing, so edits reach the receiver before the switch. The
// change is never vetoed.
void kvn_IOdialog::OnPageChanging(wxBookCtrlEvent& event) {
    check_changes_and_update_iobase();
    event.Skip();
}

// With the focus elsewhere the event is skipped to the dialog's default handler, which treats
// closing as Cancel. From the script field a modal dialog ends with wxID_NONE, so its caller can
// tell this from both buttons. EndModal is valid only for a modal dialog, hence the plain Hide
// otherwise.
void kvn_IOdialog::OnClose(wxCloseEvent& event) {
    if (script_ && wxWindow::FindFocus() == script_) {
        // Closed from the script field: neither OK nor Cancel.
        if (IsModal())
            EndModal(wxID_NONE);
        else
            Hide();
        // Returning without Skip keeps the default handler from ending the dialog a second time as
        // Cancel.
        return;
    }
    event.Skip();
}

// The key takes the program's normal dispatch, which offers it to this dialog first as the
// exclusive receiver; handle_event then passes it to the keyboard receiver. The event is not
// skipped, so no character event follows from it.
void kvn_IOdialog::OnKeyDown(wxKeyEvent& event) {
    dispatch_key_to_receivers(kvn_wxkeyevent(event, kvn_wxkeyevent::key_down));
}

// Releases take the same path as presses, so the keyboard receiver gets both halves of a key
// stroke.
void kvn_IOdialog::OnKeyUp(wxKeyEvent& event) {
    dispatch_key_to_receivers(kvn_wxkeyevent(event, kvn_wxkeyevent::key_up));
}
