// The window settings dialog as a whole: construction, the event table and
// the pages "Window UI", "Startup Action", "Misc", "Layers", "Set",
// "Track" and "domeprojection". The page "Window Output" is in
// kvn_dialogwindows_output.cpp.
#include "dialogs/kvn_dialogwindows.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/kvn_windows_dialog_services.h"
#include "dialogs/kvn_wxspinctrl.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_caught_fault_report.h"

namespace {

constexpr int windows_border_px = 5;

// Looks the text up as a translation key and falls back to the text itself. Line breaks and
// endings such as "(r)" belong to the key.
wxString windows_tr(const char* text) { return wxGetTranslation(text); }

// Creates a translated check box, adds it to the sizer and returns it for the caller to keep. The
// box has no id of its own, so a click on it, say on "Show Splash", matches the event table's
// wxID_ANY entry and arrives in OnMonitorCheck. In a grid sizer it takes one cell.
wxCheckBox* windows_check(wxWindow* parent, wxSizer* sizer, const char* label, int flags = wxALL) {
    auto* box = new wxCheckBox(parent, wxID_ANY, windows_tr(label));
    sizer->Add(box, 0, flags, windows_border_px);
    return box;
}

// Takes one cell in a grid sizer, so the field added next lands beside it.
wxStaticText* windows_label(wxWindow* parent, wxSizer* sizer, const char* label) {
    auto* text = new wxStaticText(parent, wxID_ANY, windows_tr(label));
    sizer->Add(text, 0, wxALL | wxALIGN_CENTER_VERTICAL, windows_border_px);
    return text;
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(kvn_dialogwindows, wxDialog)
    EVT_RADIOBUTTON(kvn_dialogwindows::id_remember, kvn_dialogwindows::OnRememberPosition)
    EVT_RADIOBUTTON(kvn_dialogwindows::id_specify, kvn_dialogwindows::update_position_controls)
    EVT_BUTTON(kvn_dialogwindows::id_apply_output, kvn_dialogwindows::OnApplyOutputGeometry)
    EVT_CHECKBOX(kvn_dialogwindows::id_different_rendersize, kvn_dialogwindows::update_rendersize_controls)
    EVT_BUTTON(kvn_dialogwindows::id_browse_showfile, kvn_dialogwindows::OnBrowseStartupShowfile)
    EVT_BUTTON(kvn_dialogwindows::id_browse_clip, kvn_dialogwindows::OnBrowseDefaultClip)
    EVT_BUTTON(kvn_dialogwindows::id_dome_wizard, kvn_dialogwindows::OnDomeprojectionWizard)
    EVT_CHECKBOX(wxID_ANY, kvn_dialogwindows::OnMonitorCheck)
wxEND_EVENT_TABLE()
// clang-format on

kvn_dialogwindows::kvn_dialogwindows(wxWindow* parent, wxWindowID id, const wxString&, const wxPoint& position,
                                     const wxSize& size, kvn_config& config, kvn_modal_dialogs& dialogs,
                                     kvn_windows_dialog_services& services)
    : wxDialog(parent, id, wxEmptyString, position, size, wxDEFAULT_DIALOG_STYLE, "dialog"),
      config_(config),
      dialogs_(dialogs),
      services_(services) {
    // The constructor's title argument is unused; the caption is set here so that it can be
    // translated.
    SetTitle(windows_tr("Windows Startup Misc"));
    auto* top = new wxBoxSizer(wxVERTICAL);
    notebook_ = new wxNotebook(this, id_notebook, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    top->Add(notebook_, 1, wxEXPAND | wxALL, windows_border_px);
    // Each builder creates a panel under the notebook and records its controls in member structs
    // such as window_ui_, startup_ and layers_. Those pointers are valid only once the builder has
    // run, so code that uses them has to come after these calls. The pages are added unselected,
    // and SetSelection then shows the first.
    notebook_->AddPage(build_window_ui_page(notebook_), windows_tr("Window UI"), false);
    notebook_->AddPage(build_output_page(notebook_), windows_tr("Window Output"), false);
    notebook_->AddPage(build_startup_page(notebook_), windows_tr("Startup Action"), false);
    notebook_->AddPage(build_misc_page(notebook_), windows_tr("Misc"), false);
    notebook_->AddPage(build_layers_page(notebook_), windows_tr("Layers"), false);
    notebook_->AddPage(build_set_page(notebook_), windows_tr("Set"), false);
    notebook_->AddPage(build_track_page(notebook_), windows_tr("Track"), false);
    notebook_->AddPage(build_dome_page(notebook_), windows_tr("domeprojection"), false);
    notebook_->SetSelection(0);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, windows_tr("OK"));
    buttons->Add(ok, 0, wxALL, windows_border_px);
    buttons->Add(new wxButton(this, wxID_CANCEL, windows_tr("Cancel")), 0, wxALL, windows_border_px);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    // Makes Enter confirm the dialog when the focused control does not use the key itself.
    ok->SetDefault();

    // Sizes the dialog to its contents and makes that its minimum size, so the pages and buttons
    // must be in place. Centre follows because it needs the final size.
    SetSizerAndFit(top);
    Layout();
    Centre(wxBOTH);
    // Needs layers_.blit_mode, so it cannot run before build_layers_page. The fit above measured
    // that list with its single placeholder entry.
    fill_blit_modes();
    add_monitor_checkboxes();
}

// Makes a number field that also receives dialogs_ and config_. Both references are bound before
// the constructor's body starts, so the page builders can call this. The limits come before the
// opening value: make_spin(page, 0, 100000, 500) opens at 500. The opening value has to lie within
// the limits.
kvn_wxspinctrl* kvn_dialogwindows::make_spin(wxWindow* parent, int minimum, int maximum, int initial) {
    return new kvn_wxspinctrl(parent, dialogs_, config_, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                              minimum, maximum, initial, "wxSpinCtrl");
}

// Offers the choice between the last window geometry and a fixed one. The numbers open at 0 and
// are not loaded here.
wxWindow* kvn_dialogwindows::build_window_ui_page(wxWindow* book) {
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // A reference, not a copy: the pointers assigned through c must end up in the member, where
    // the handlers look for them.
    window_ui_controls& c = window_ui_;
    // wxRB_GROUP starts a radio group, and the next radio button on the same page joins it because
    // it lacks the flag. With the flag on both, they would no longer exclude each other.
    c.remember = new wxRadioButton(page, id_remember, windows_tr("Remember Last Position And Size"), wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
    column->Add(c.remember, 0, wxALL, windows_border_px);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    c.specify = new wxRadioButton(page, id_specify, windows_tr("Specify Size and Position"));
    row->Add(c.specify, 0, wxALL | wxALIGN_CENTER_VERTICAL, windows_border_px);
    // A window on a display left of or above the primary one has a
    // negative position.
    c.x = make_spin(page, -10000, 10000, 0);
    row->Add(c.x, 0, wxALL | wxALIGN_CENTER_VERTICAL, windows_border_px);
    windows_label(page, row, "X");
    windows_label(page, row, "Y");
    c.y = make_spin(page, -10000, 10000, 0);
    row->Add(c.y, 0, wxALL | wxALIGN_CENTER_VERTICAL, windows_border_px);
    windows_label(page, row, "Width");
    // Unlike a position, a size cannot be negative, so the range starts at 0.
    c.width = make_spin(page, 0, 10000, 0);
    row->Add(c.width, 0, wxALL | wxALIGN_CENTER_VERTICAL, windows_border_px);
    windows_label(page, row, "Height");
    c.height = make_spin(page, 0, 10000, 0);
    row->Add(c.height, 0, wxALL | wxALIGN_CENTER_VERTICAL, windows_border_px);
    // The lock box is not among the fields that update_position_controls enables and disables.
    c.lock = windows_check(page, row, "Lock", wxALL | wxALIGN_CENTER_VERTICAL);
    column->Add(row);
    // SetValue on a radio button sends no event, so update_position_controls is not called from
    // here.
    c.remember->SetValue(true);
    page->SetSizer(column);
    return page;
}

// Builds the page with the show file loaded at start. The path can be typed or filled in by the
// "..." button, whose id leads to OnBrowseStartupShowfile.
wxWindow* kvn_dialogwindows::build_startup_page(wxWindow* book) {
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, windows_tr("On Start, load Showfile .."));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    startup_.showfile = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, wxEmptyString);
    // Proportion 1 gives the path all the spare width, while the button keeps its natural size.
    row->Add(startup_.showfile, 1, wxALL | wxEXPAND, windows_border_px);
    startup_.browse = new wxButton(box->GetStaticBox(), id_browse_showfile, "...");
    row->Add(startup_.browse, 0, wxALL, windows_border_px);
    box->Add(row, 0, wxEXPAND);
    startup_.kiosk =
        windows_check(box->GetStaticBox(), box,
                      "Go show mode: raise output window, disable screensaver,\nmove+hide mouse cursor, go "
                      "kiosk mode");
    column->Add(box, 0, wxALL | wxEXPAND, windows_border_px);
    page->SetSizer(column);
    return page;
}

// Collects settings that have no page of their own. The text fields open empty, and the page
// neither parses nor checks what is typed into them.
wxWindow* kvn_dialogwindows::build_misc_page(wxWindow* book) {
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* column = new wxBoxSizer(wxVERTICAL);
    misc_controls& c = misc_;

    auto* clip_box = new wxStaticBoxSizer(wxHORIZONTAL, page, windows_tr("Default Clip"));
    c.default_clip = new wxTextCtrl(clip_box->GetStaticBox(), wxID_ANY, wxEmptyString);
    clip_box->Add(c.default_clip, 1, wxALL | wxEXPAND, windows_border_px);
    c.browse_clip = new wxButton(clip_box->GetStaticBox(), id_browse_clip, "...");
    clip_box->Add(c.browse_clip, 0, wxALL, windows_border_px);
    column->Add(clip_box, 0, wxALL | wxEXPAND, windows_border_px);

    auto* location =
        new wxStaticBoxSizer(wxHORIZONTAL, page, windows_tr("System location ( needed for sunrise calculation )"));
    wxWindow* location_panel = location->GetStaticBox();
    windows_label(location_panel, location, "Latitude ( Berlin: +52.5 )");
    // Latitude and longitude are plain text. The examples in the labels show the expected form,
    // signed decimal degrees with north and east positive.
    c.latitude = new wxTextCtrl(location_panel, wxID_ANY, wxEmptyString);
    location->Add(c.latitude, 0, wxALL, windows_border_px);
    windows_label(location_panel, location, "Longitude ( Berlin: +13.5 )");
    c.longitude = new wxTextCtrl(location_panel, wxID_ANY, wxEmptyString);
    location->Add(c.longitude, 0, wxALL, windows_border_px);
    windows_label(location_panel, location, "Trigger delay into night");
    // The value is in minutes, up to three hours either way. Going by the tooltip, 30 turns a
    // sunrise at 06:00 into a trigger at 05:30 and a sunset at 20:00 into one at 20:30; a negative
    // value moves both into the day.
    c.trigger_delay = make_spin(location_panel, -180, 180, 0);
    c.trigger_delay->SetToolTip(
        windows_tr("If you set '30' here, the trigger will be 30 minutes before sunrise and 30 "
                   "minutes after sunset"));
    location->Add(c.trigger_delay, 0, wxALL, windows_border_px);
    column->Add(location, 0, wxALL | wxEXPAND, windows_border_px);

    auto* timer = new wxStaticBoxSizer(wxHORIZONTAL, page, windows_tr("Timer settings"));
    windows_label(timer->GetStaticBox(), timer, "'Daily' event triggers at");
    c.daily_time = new wxTextCtrl(timer->GetStaticBox(), wxID_ANY, wxEmptyString);
    c.daily_time->SetToolTip(windows_tr("Enter a time, eg. '12:00' here, an the trigger will happen at this time"));
    timer->Add(c.daily_time, 0, wxALL, windows_border_px);
    column->Add(timer, 0, wxALL | wxEXPAND, windows_border_px);

    column->Add(new wxStaticLine(page), 0, wxALL | wxEXPAND, windows_border_px);
    // A sizer of their own lets the check boxes share a left edge while the block as a whole is
    // centred. Centring each box by itself would give a ragged edge.
    auto* checks = new wxBoxSizer(wxVERTICAL);
    c.show_splash = windows_check(page, checks, "Show Splash");
    c.tiny_cursor = windows_check(page, checks, "Show tiny cursor in output window(r)");
    c.ask_alternative_path = windows_check(page, checks, "Prompt for replacement path when files are not found");
    c.convert_separator = windows_check(page, checks, "MacOS, Linux: convert Windows Media Paths ( \\ -> / )");
    // The labels of this dialog are looked up once, while it is being built.
    c.use_translation = windows_check(page, checks, "Use translation(r)");
    c.reverse_mousewheel = windows_check(page, checks, "Reverse Mousewheel ( e.g. for Tablets )");
    c.reverse_mousewheel->SetToolTip(windows_tr("Reverse Mouse Wheel Direction for e.g. Layer Sliders"));
    c.intro_tutorial = windows_check(page, checks, "Tiny tutorial on startup");
    column->Add(checks, 0, wxALIGN_CENTER_HORIZONTAL);
    // A wxCheckBox starts unticked, so this is the one box on the page that opens ticked.
    c.convert_separator->SetValue(true);
    page->SetSizer(column);
    return page;
}

// Builds the layer defaults: a row with modes and predefined positions, and below it a grid with
// fade, opacity and preload options.
wxWindow* kvn_dialogwindows::build_layers_page(wxWindow* book) {
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* column = new wxBoxSizer(wxVERTICAL);
    layer_controls& c = layers_;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The position in this array is the radio box's selection index: 0 is "Fill", 3 is
    // "Pixelwise". The count of 4 passed below must match the number of entries, and the repeat
    // modes follow the same pattern with "No rep" as 0.
    const wxString scale_modes[] = {windows_tr("Fill"), windows_tr("Aspect"), windows_tr("1:1"),
                                    windows_tr("Pixelwise")};
    c.scale_mode = new wxRadioBox(page, id_scale_mode, windows_tr("Layer Scale Mode"), wxDefaultPosition, wxDefaultSize,
                                  4, scale_modes, 1, wxRA_SPECIFY_COLS);
    row->Add(c.scale_mode, 0, wxALL, windows_border_px);
    const wxString repeat_modes[] = {windows_tr("No rep"), windows_tr("X rep"), windows_tr("Y rep"),
                                     windows_tr("XY rep")};
    c.repeat_mode = new wxRadioBox(page, id_repeat_mode, windows_tr("Layer Repeat Mode"), wxDefaultPosition,
                                   wxDefaultSize, 4, repeat_modes, 1, wxRA_SPECIFY_COLS);
    row->Add(c.repeat_mode, 0, wxALL, windows_border_px);
    auto* blit = new wxStaticBoxSizer(wxVERTICAL, page, windows_tr("Layer Default Blit Mode(r)"));
    // Stands in until fill_blit_modes replaces it at the end of the constructor.
    const wxString placeholder[] = {"-"};
    c.blit_mode = new wxChoice(blit->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 1, placeholder);
    blit->Add(c.blit_mode, 0, wxALL | wxEXPAND, windows_border_px);
    row->Add(blit, 1, wxALL | wxEXPAND, windows_border_px);
    auto* positions =
        new wxStaticBoxSizer(wxVERTICAL, page, windows_tr("Predefined Positions ( PosX,PosY,SizeX,SizeY )(r)"));
    // The positions are edited as several lines of text. The Tab and Enter styles keep those keys
    // in the text, where they would otherwise move the focus or press the default button.
    c.positions = new wxTextCtrl(positions->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 80),
                                 wxTE_MULTILINE | wxTE_RICH2 | wxTE_PROCESS_TAB | wxTE_PROCESS_ENTER);
    // The new flag is combined with the current ones, because SetWindowStyleFlag replaces the
    // whole style and would drop the multiline and key flags.
    c.positions->SetWindowStyleFlag(c.positions->GetWindowStyleFlag() | wxWANTS_CHARS);
    positions->Add(c.positions, 1, wxALL | wxEXPAND, windows_border_px);
    row->Add(positions, 1, wxALL | wxEXPAND, windows_border_px);
    column->Add(row, 0, wxEXPAND);

    // Four rows of two cells: two labels with their fields, three check boxes and one blank cell.
    // The check boxes fill cells in the order they are made, so moving one moves its neighbours
    // too.
    auto* grid = new wxFlexGridSizer(4, 2, 0, 0);
    windows_label(page, grid, "Layer fade in time (ms)");
    c.fadein = make_spin(page, 0, 100000, 500);
    grid->Add(c.fadein, 0, wxALL, windows_border_px);
    windows_label(page, grid, "Layer opacity default value");
    // wxSlider takes value, minimum, maximum, so this opens at 100, the top of its range.
    c.opacity = new wxSlider(page, wxID_ANY, 100, 0, 100, wxDefaultPosition, wxSize(200, -1),
                             wxSL_HORIZONTAL | wxSL_LABELS | wxSL_MIN_MAX_LABELS | wxSL_VALUE_LABEL);
    grid->Add(c.opacity, 0, wxALL, windows_border_px);
    c.layer_moves = windows_check(page, grid, "Layer moves affect preload");
    c.excluding_opacity = windows_check(page, grid, "Excluding opacity");
    c.clip_changes = windows_check(page, grid, "Clip changes affect preload");
    // Fills the eighth cell, beside the last check box.
    grid->Add(200, 20);
    column->Add(grid);
    page->SetSizer(column);
    return page;
}

wxWindow* kvn_dialogwindows::build_set_page(wxWindow* book) {
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    windows_label(page, row, "Default patch fade in time (ms)");
    // This control is kept in tracks_, the struct the "Track" page uses as well, although it sits
    // on the "Set" page. It opens at 2000 ms, which is two seconds.
    tracks_.patch_fadein = make_spin(page, 0, 100000, 2000);
    row->Add(tracks_.patch_fadein, 0, wxALL, windows_border_px);
    page->SetSizer(row);
    return page;
}

// Fills a grid of three rows and four columns. The spacers complete the first two rows, 1 + 3 and
// 2 + 2 cells, so that each row begins in the first column; the third holds two label and field
// pairs.
wxWindow* kvn_dialogwindows::build_track_page(wxWindow* book) {
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* grid = new wxFlexGridSizer(3, 4, 0, 0);
    track_controls& c = tracks_;
    c.crossfade = windows_check(page, grid, "Activate crossfade on start");
    for (int i = 0; i < 3; ++i) grid->Add(20, 20);
    windows_label(page, grid, "Default track count (r)");
    // Zero tracks is a permitted value here, whereas the layer count below starts at 1.
    c.track_count = make_spin(page, 0, 4, 2);
    grid->Add(c.track_count, 0, wxALL, windows_border_px);
    grid->Add(20, 20);
    grid->Add(20, 20);
    windows_label(page, grid, "Layers per track (r)");
    c.layer_count = make_spin(page, 1, 16, 8);
    grid->Add(c.layer_count, 0, wxALL, windows_border_px);
    windows_label(page, grid, "Visible Layers\nin Layermanager");
    // A plain wxSpinCtrl, not one from make_spin, so it gets neither dialogs_ nor config_. Its
    // lower limit of 8 is also its opening value, given both as text and as number; the two have
    // to agree.
    c.visible_layers =
        new wxSpinCtrl(page, wxID_ANY, "8", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 8, 16, 8, "wxSpinCtrl");
    grid->Add(c.visible_layers, 0, wxALL, windows_border_px);
    page->SetSizer(grid);
    return page;
}

// Holds the switch for the correction and the button for its wizard. OnDomeprojectionWizard reads
// the switch to decide whether to speak of a restart.
wxWindow* kvn_dialogwindows::build_dome_page(wxWindow* book) {
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* column = new wxBoxSizer(wxVERTICAL);
    dome_.activate = windows_check(page, column, "Activate domeprojection Correction");
    dome_.wizard = new wxButton(page, id_dome_wizard, windows_tr("domeprojection Correction Wizard ..."));
    column->Add(dome_.wizard, 0, wxALL, windows_border_px);
    page->SetSizer(column);
    return page;
}

// Replaces the entries with the names from the services object, in its order, so a selection index
// refers to that order. The names are UTF-8, and FromUTF8 yields an empty string for invalid
// bytes, which would show as a blank entry. Clear also drops the selection, so no mode is selected
// afterwards.
void kvn_dialogwindows::fill_blit_modes() {
    layers_.blit_mode->Clear();
    for (const std::string& name : services_.layer_mode_names()) layers_.blit_mode->Append(wxString::FromUTF8(name));
}

// Enables position and size only while "Specify Size and Position" is chosen. It reads the radio
// button's state instead of the event, so the same code serves both buttons. A disabled field
// keeps its number, which is there again when the user switches back.
void kvn_dialogwindows::update_position_controls(wxCommandEvent& event) {
    const bool specify = window_ui_.specify->GetValue();
    for (kvn_wxspinctrl* field : {window_ui_.x, window_ui_.y, window_ui_.width, window_ui_.height})
        field->Enable(specify);
    // Skip lets wx go on looking for further handlers of this event.
    event.Skip();
}

// A click on "Remember Last Position And Size" comes with that button's own id, so it needs its
// own table entry to get the fields disabled.
void kvn_dialogwindows::OnRememberPosition(wxCommandEvent& event) { update_position_controls(event); }

// Common part of the two browse buttons. The field changes only when the user confirms; after a
// cancel the earlier path stays. What the field already holds is not passed on as the starting
// file.
void kvn_dialogwindows::browse_into(wxTextCtrl* field, const wxString& title, const wxString& file,
                                    const wxString& filter) {
    kvn_file_dialog_request request;
    request.message = title;
    request.default_file = file;
    request.wildcard = filter;
    // Asks for an existing file by convention only: wxFD_FILE_MUST_EXIST is not set, so the style
    // does not demand that a typed name exists.
    request.style = wxFD_OPEN;
    request.window_name = "filedlg";
    const kvn_file_dialog_answer answer = dialogs_.show_file_dialog(this, request);
    if (answer.confirmed) field->SetValue(answer.path);
}

void kvn_dialogwindows::OnBrowseStartupShowfile(wxCommandEvent&) {
    // In the filter, the part before the bar is what the user sees and the part after it holds the
    // patterns, separated by semicolons. The two have to be kept in step by hand.
    browse_into(startup_.showfile, "Startup Showfile", wxEmptyString,
                "KVN and KVNShowfile files (*.kvn;*.kvnshowfile)|*.kvn;*.kvnshowfile");
}

void kvn_dialogwindows::OnBrowseDefaultClip(wxCommandEvent&) {
    browse_into(misc_.default_clip, "Default Clip", "*.*", "*.*");
}

// Runs the wizard and, if it matters, tells the user to restart. The message appears only when the
// wizard returns true and the correction is ticked; in the other cases the handler ends silently.
void kvn_dialogwindows::OnDomeprojectionWizard(wxCommandEvent&) {
    try {
        if (!services_.run_domeprojection_wizard(this)) return;
        // The tick is read after the wizard has returned, straight from the control, so a change
        // not yet confirmed with OK counts.
        if (!dome_.activate->GetValue()) return;
        kvn_messagebox(dialogs_, config_, nullptr,
                       windows_tr("Restart to activate correction.\nSet Render Size to full Warpmap Size."),
                       windows_tr("Restart to activate correction"), wxOK)
            .ShowModal();
    } catch (...) {
        // The dialog stays open; the log names the fault.
        static kvn_caught_fault_report report("kvn_dialogwindows: the domeprojection wizard");
        // The report object is static, so it is built at the first fault and the same one serves
        // later faults. Catching everything here keeps an exception from passing into the wx event
        // loop that called the handler.
        report.report_current_exception();
    }
}
