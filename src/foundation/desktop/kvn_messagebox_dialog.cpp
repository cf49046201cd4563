/*
 * Builds a message box, trims it to the requested style and puts it on a visible display. All
 * three buttons are created first; apply_style then hides or relabels them, and the size fitted
 * afterwards helps place() decide whether the remembered position is usable. The destructor writes
 * the position back under the same two settings keys, which is where the next box looks.
 */
#include "foundation/desktop/kvn_messagebox_dialog.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings_paths.h"

// Cancel needs no entry, because wxDialog itself ends the modal loop for wxID_CANCEL.
wxBEGIN_EVENT_TABLE(kvn_messagebox_dialog, wxDialog)
    EVT_BUTTON(kvn_messagebox_dialog::yes_id, kvn_messagebox_dialog::OnYes)
    EVT_BUTTON(kvn_messagebox_dialog::no_id, kvn_messagebox_dialog::OnNo)
wxEND_EVENT_TABLE()

namespace {

// Any overlap with one display is enough, so a box that is partly off the screen keeps its place.
bool on_some_display(const wxRect& rectangle) {
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        if (wxDisplay(i).GetGeometry().Intersects(rectangle)) return true;
    return false;
}

wxRect display_of(const wxWindow* parent) {
    int index = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    // Display 0 stands in when there is no parent or it lies on no display; wxNOT_FOUND is
    // negative and must not reach the unsigned cast.
    if (index == wxNOT_FOUND) index = 0;
    return wxDisplay(static_cast<unsigned>(index)).GetGeometry();
}

}  // namespace

kvn_messagebox_dialog::kvn_messagebox_dialog(wxWindow* parent, kvn_config& config, const wxString& message,
                                             const wxString& caption, long style, const wxPoint& position)
    : wxDialog(parent, wxID_ANY, wxEmptyString, position),
      config_(config),
      message_(message),
      caption_(caption),
      style_(style) {
    text_ = new wxStaticText(this, wxID_ANY, wxGetTranslation(message));
    yes_ = new wxButton(this, yes_id, wxGetTranslation("&Yes"));
    no_ = new wxButton(this, no_id, wxGetTranslation("&No"));
    cancel_ = new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel"));
    SetTitle(wxGetTranslation("Kovanta"));

    auto* text_row = new wxBoxSizer(wxHORIZONTAL);
    text_row->Add(text_, 0, wxALL, 20);
    auto* button_row = new wxBoxSizer(wxHORIZONTAL);
    for (wxButton* button : {yes_, no_, cancel_}) button_row->Add(button, 0, wxALL, 2);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(text_row, 0, wxALIGN_CENTER_HORIZONTAL);
    main->Add(button_row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(main);

    // The order matters: hidden buttons take no room in a sizer, so the style comes before Fit,
    // and place() needs the fitted size, so it comes last.
    apply_style();
    main->Fit(this);
    Layout();
    SetTitle(wxGetTranslation("Kovanta") + ": " + wxGetTranslation(caption));
    place();
}

kvn_messagebox_dialog::~kvn_messagebox_dialog() {
    // The window still exists here, since the base class destroys it only after this body, so its
    // position can be read.
    const wxPoint left_at = GetScreenPosition();
    config_.set_int(kvn_settings::dialog_message_section, kvn_settings::dialog_posx.key, left_at.x);
    config_.set_int(kvn_settings::dialog_message_section, kvn_settings::dialog_posy.key, left_at.y);
}

// Each make_default call overrides the one before, so Cancel wins over No and No over Yes. With
// wxYES_NO | wxNO_DEFAULT the default ends on No; adding wxCANCEL moves it to Cancel.
void kvn_messagebox_dialog::apply_style() {
    auto make_default = [](wxButton* button) {
        button->SetDefault();
        button->SetFocus();
    };
    make_default(yes_);
    if (style_ & wxNO_DEFAULT) make_default(no_);
    if (style_ & wxCANCEL) {
        cancel_->Enable();
        make_default(cancel_);
    } else {
        cancel_->Hide();
    }
    if (style_ == wxOK) {
        // Only the label changes; the button keeps yes_id and still ends the box through OnYes.
        yes_->SetLabel(wxGetTranslation("&Ok"));
        make_default(yes_);
        no_->Hide();
        cancel_->Hide();
    }
}

void kvn_messagebox_dialog::place() {
    const auto section = kvn_settings::dialog_message_section;
    wxPoint where(config_.get_int(section, kvn_settings::dialog_posx.key, kvn_settings::dialog_posx.fallback),
                  config_.get_int(section, kvn_settings::dialog_posy.key, kvn_settings::dialog_posy.fallback));
    const wxSize size = GetSize();
    // A stored position can lie on a display that is gone; the box is then centred on its parent's
    // display. With that display at (1920, 0), sized 1920 x 1080, a 400 x 200 box goes to (2680,
    // 440).
    if (!on_some_display(wxRect(where, size))) {
        const wxRect display = display_of(GetParent());
        where = display.GetPosition() + wxSize((display.width - size.x) / 2, (display.height - size.y) / 2);
    }
    Move(where);
}

// The id given to EndModal becomes the return value of the dialog's ShowModal.
void kvn_messagebox_dialog::OnYes(wxCommandEvent&) { EndModal(wxID_YES); }

void kvn_messagebox_dialog::OnNo(wxCommandEvent&) { EndModal(wxID_NO); }
