// The External IO dialog's "MIDI/Generators" page: the MIDI devices to open
// at the next start, the MIDI and time-code options and the beat
// generator. The settings command fills and stores every control.
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>

#include "dialogs/kvn_IOdialog.h"

namespace {

constexpr int midi_border_px = 5;
constexpr int midi_gap_width_px = 46;
constexpr int midi_gap_height_px = 50;

// The box becomes a child of the group's static box, which wxWidgets expects for controls inside a
// wxStaticBoxSizer. Boxes appear in the order of the calls.
wxCheckBox* add_midi_check(wxStaticBoxSizer* group, const char* label) {
    auto* made = new wxCheckBox(group->GetStaticBox(), wxID_ANY, wxGetTranslation(label));
    group->Add(made, 0, wxALL, midi_border_px);
    return made;
}

}  // namespace

wxWindow* kvn_IOdialog::build_midi_page(wxWindow* parent) {
    auto* page = new wxPanel(parent, wxID_ANY);
    auto* selection = new wxStaticBoxSizer(wxHORIZONTAL, page, wxGetTranslation("Midi Device Selection(r)"));
    wxWindow* box = selection->GetStaticBox();
    // The list starts with one blank entry, so index 0 exists when it is selected below. The count
    // of 1 passed to the list box must match this array.
    const wxString empty_item[1] = {wxString()};
    midi_.devices =
        new wxListBox(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, 1, empty_item, wxLB_MULTIPLE | wxLB_ALWAYS_SB);
    midi_.devices->SetSelection(0);
    // The list has proportion 3 and the options column 1, while the line between them keeps its
    // own width. With 400 px to share, the list gets about 300 and the options about 100, as far
    // as the minimum sizes allow.
    selection->Add(midi_.devices, 3, wxALL | wxEXPAND, midi_border_px);
    selection->Add(new wxStaticLine(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
                   wxALL | wxEXPAND, midi_border_px);

    auto* options = new wxBoxSizer(wxVERTICAL);
    auto* midi_group = new wxStaticBoxSizer(wxVERTICAL, box, wxGetTranslation("Midi"));
    midi_.translate_note_on_off = add_midi_check(midi_group, "Translate NoteOn/NoteOff");
    midi_.send_to_motorfader = add_midi_check(midi_group, "Send Midi to Motor Fader");
    midi_.timesynctomtc = add_midi_check(midi_group, "Sync Time to MTC(r)");
    midi_.sendtimecodetoplaylist = add_midi_check(midi_group, "Send Timecode to Playlist(r)");
    options->Add(midi_group, 0, wxALL | wxEXPAND, midi_border_px);
    // A fixed spacer: its height separates the two groups, and its width only counts towards the
    // column's minimum width.
    options->Add(midi_gap_width_px, midi_gap_height_px);

    auto* loop_group = new wxStaticBoxSizer(wxVERTICAL, box, wxGetTranslation("Time Loop"));
    midi_.showtimeloop = add_midi_check(loop_group, "Show beat loop(r)");
    midi_.show_bpm_in_statusline = add_midi_check(loop_group, "Show bpm in status line");
    // The position in this array is the number the radio box reports: 0 for Automatic, 1 for
    // Manual, 2 for Midi Sync. Reordering the entries changes what a selection number means.
    const wxString kinds[3] = {wxGetTranslation("Automatic"), wxGetTranslation("Manual"),
                               wxGetTranslation("Midi Sync")};
    // A major dimension of 1 with wxRA_SPECIFY_COLS means one column, so the three choices stand
    // below each other.
    midi_.beatdetectiontype =
        new wxRadioBox(loop_group->GetStaticBox(), wxID_ANY, wxGetTranslation("Beat Detection Type(r)"),
                       wxDefaultPosition, wxDefaultSize, 3, kinds, 1, wxRA_SPECIFY_COLS);
    midi_.beatdetectiontype->SetSelection(0);
    loop_group->Add(midi_.beatdetectiontype, 0, wxALL, midi_border_px);
    options->Add(loop_group, 0, wxALL | wxEXPAND, midi_border_px);
    selection->Add(options, 1, wxEXPAND);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(selection, 1, wxALL | wxEXPAND, midi_border_px);
    page->SetSizer(column);
    return page;
}
