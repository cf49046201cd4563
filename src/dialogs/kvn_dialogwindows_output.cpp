// The page "Window Output" of the window settings dialog: the output
// window's switches, its position and size typed or taken from ticked
// monitors, "do(r)" and the render size.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cmath>

#include "dialogs/kvn_dialogwindows.h"
#include "dialogs/kvn_windows_dialog_services.h"
#include "dialogs/kvn_wxspinctrl.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"

namespace {

// Two neighbouring items each bring this border, so they stand 10 px apart.
constexpr int output_border_px = 5;

// The English text is the lookup key, and wxGetTranslation hands it back unchanged when the
// catalog has no entry. Rewording a literal on this page therefore loses its translation until the
// catalog follows.
wxString output_tr(const char* text) { return wxGetTranslation(text); }

void output_label(wxWindow* parent, wxSizer* sizer, const char* label) {
    sizer->Add(new wxStaticText(parent, wxID_ANY, output_tr(label)), 0, wxALL | wxALIGN_CENTER_VERTICAL,
               output_border_px);
}

}  // namespace

// Creates the scrolled page and fills output_ with its controls. The monitor box stays empty here;
// add_monitor_checkboxes fills it later and depends on output_page_ and monitor_box_ having been
// set by this method.
wxWindow* kvn_dialogwindows::build_output_page(wxWindow* book) {
    output_page_ =
        new wxScrolledWindow(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxHSCROLL | wxVSCROLL);
    // Without a scroll rate a wxScrolledWindow does not scroll, and the lower controls could not
    // be reached in a small dialog.
    output_page_->SetScrollRate(10, 10);
    wxWindow* page = output_page_;
    output_controls& c = output_;
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(
        new wxStaticText(page, wxID_ANY,
                         output_tr("This dialog page will disappear soon. Please use the 'Monitors and Output' item "
                                   "in the keystone tab."),
                         wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL),
        0, wxALL | wxEXPAND, output_border_px);
    auto* switches = new wxBoxSizer(wxHORIZONTAL);
    c.open_output = new wxCheckBox(page, wxID_ANY, output_tr("Open Output Window"));
    switches->Add(c.open_output, 0, wxALL, output_border_px);
    c.remove_frame = new wxCheckBox(page, id_remove_frame, output_tr("Remove Window Frame"));
    switches->Add(c.remove_frame, 0, wxALL, output_border_px);
    column->Add(switches);

    monitor_box_ = new wxStaticBoxSizer(wxHORIZONTAL, page, output_tr("Automatic output setup: mark output monitors"));
    column->Add(monitor_box_, 1, wxALL | wxEXPAND, output_border_px);

    auto* manual = new wxStaticBoxSizer(wxVERTICAL, page, output_tr("Manual output setup: enter position and size"));
    // Cells fill row by row in the order of the Add calls, and the 7 x 3 grid is exactly used up
    // by 21 items, the fixed spacers included. Adding or dropping one control shifts all later
    // ones by a column, so adjust the spacers and the row count with it.
    auto* grid = new wxFlexGridSizer(7, 3, 0, 0);
    for (int i = 0; i < 3; ++i) grid->Add(120, 20);
    output_label(page, grid, "Size");
    c.width = make_spin(page, 1, 10000, 480);
    grid->Add(c.width, 0, wxALL, output_border_px);
    c.height = make_spin(page, 1, 10000, 270);
    grid->Add(c.height, 0, wxALL, output_border_px);
    output_label(page, grid, "Position");
    // Positions may be negative, unlike sizes, because a display left of or above the primary one
    // has negative desktop coordinates.
    c.x = make_spin(page, -10000, 10000, 1120);
    grid->Add(c.x, 0, wxALL, output_border_px);
    c.y = make_spin(page, -10000, 10000, 40);
    grid->Add(c.y, 0, wxALL, output_border_px);
    grid->Add(100, 20);
    grid->Add(20, 20);
    c.apply = new wxButton(page, id_apply_output, output_tr("do(r)"));
    c.apply->SetMinSize(wxSize(70, -1));
    grid->Add(c.apply, 0, wxALL, output_border_px);
    c.different_rendersize = new wxCheckBox(page, id_different_rendersize, output_tr("Different Rendering Size"));
    c.different_rendersize->SetToolTip(
        output_tr("Rendering size can be different than output size \n( eg. lower for performance reaons )"));
    grid->Add(c.different_rendersize, 0, wxALL, output_border_px);
    grid->Add(100, 20);
    grid->Add(100, 20);
    output_label(page, grid, "Size");
    c.render_width = make_spin(page, 1, 10000, 480);
    grid->Add(c.render_width, 0, wxALL, output_border_px);
    c.render_height = make_spin(page, 1, 10000, 270);
    grid->Add(c.render_height, 0, wxALL, output_border_px);
    c.amd_fix = new wxCheckBox(page, wxID_ANY, output_tr("Fullscreen fix for AMD"));
    c.amd_fix->SetToolTip(output_tr(
        "When the output window size and the monitor area exactly match, AMD goes into a game - mode that reduces "
        "latency but disturbs fluent playback. This setting adds silenty a single pixel on the left side of the "
        "output window area."));
    grid->Add(c.amd_fix, 0, wxALL, output_border_px);
    grid->Add(100, 20);
    grid->Add(100, 20);
    manual->Add(grid);
    column->Add(manual, 0, wxALL | wxEXPAND, output_border_px);
    c.open_output->SetValue(true);
    page->SetSizer(column);
    return page;
}

// The size shown is the geometry multiplied by the scale, while the position is printed as it
// stands. A geometry of 1280x720 at 1920/0 with scale 1.5 gives 1920x1080, 1920/0 and 150%; index
// 1 is shown as monitor 2. Fractions are cut off, not rounded, and the percentage comes from the
// horizontal scale alone.
wxString kvn_dialogwindows::monitor_label(const kvn_monitor_info& monitor) {
    const int pixel_width = static_cast<int>(std::trunc(monitor.geometry.width * monitor.scale_x));
    const int pixel_height = static_cast<int>(std::trunc(monitor.geometry.height * monitor.scale_y));
    const int percent = static_cast<int>(std::trunc(monitor.scale_x * 100.0f));
    return wxString::Format("Mon.%u(%dx%d) @ %d/%d, Scale %d%%)", static_cast<unsigned>(monitor.index + 1), pixel_width,
                            pixel_height, monitor.geometry.x, monitor.geometry.y, percent);
}

// Call it once, after build_output_page: a second call would append another set of boxes carrying
// the same ids. Each id is derived from the display's index, which is how OnMonitorCheck finds the
// box again.
void kvn_dialogwindows::add_monitor_checkboxes() {
    // Controls inside a wxStaticBoxSizer belong to its static box as their parent, not to the page
    // around it.
    wxWindow* box = monitor_box_->GetStaticBox();
    for (const kvn_monitor_info& monitor : services_.monitors()) {
        auto* check = new wxCheckBox(box, id_first_monitor + monitor.index, monitor_label(monitor), wxDefaultPosition,
                                     wxDefaultSize, 0, wxDefaultValidator, "check");
        monitor_box_->Add(check, 1, wxALL, output_border_px);
        output_.monitors.push_back(check);
    }
    // The boxes arrive after the page got its sizer, so the layout is redone first and the
    // scrollable area is then fitted to the new content.
    output_page_->GetSizer()->Layout();
    output_page_->FitInside();
}

// Recomputes the union from all boxes instead of adjusting it by the one just clicked, so
// unticking a display shrinks the area again.
void kvn_dialogwindows::OnMonitorCheck(wxCommandEvent& event) {
    if (event.GetId() < id_first_monitor) return;  // an ordinary check box of the dialog
    wxRect covered;
    for (const kvn_monitor_info& monitor : services_.monitors()) {
        // FindWindow searches the nested children too, which it must, as the boxes sit inside the
        // static box. A display listed now but without a box yields null and is skipped.
        auto* check = dynamic_cast<wxCheckBox*>(FindWindow(id_first_monitor + monitor.index));
        if (!check || !check->GetValue()) continue;
        // The first ticked display replaces the empty start rectangle, later ones extend it.
        // 1920x1080 at 0/0 and 1280x720 at 1920/0 give 0/0 with 3200x1080, so the strip below the
        // smaller display is covered as well.
        covered = covered.IsEmpty() ? monitor.geometry : covered.Union(monitor.geometry);
    }
    // Nothing ticked: position, size and the frame switch keep their values, so a geometry typed
    // earlier survives.
    if (covered.width == 0 || covered.height == 0) {
        output_.open_output->SetValue(false);
        return;
    }
    // SetValue on a wxCheckBox sends no check box event, so these two calls do not lead back into
    // this handler.
    output_.open_output->SetValue(true);
    output_.remove_frame->SetValue(true);
    output_.x->SetValue(covered.x);
    output_.y->SetValue(covered.y);
    output_.width->SetValue(covered.width);
    output_.height->SetValue(covered.height);
}

// Takes the state from the check box and ignores the event, so it can also be called directly to
// bring the fields in line after the box was set by code.
void kvn_dialogwindows::update_rendersize_controls(wxCommandEvent&) {
    const bool different = output_.different_rendersize->GetValue();
    output_.render_width->Enable(different);
    output_.render_height->Enable(different);
}

void kvn_dialogwindows::OnApplyOutputGeometry(wxCommandEvent&) {
    // The stored geometry: what is typed reaches the window after OK.
    namespace s = kvn_settings;
    // Position and size travel in one rectangle, so the service receives the whole geometry in a
    // single call.
    const int height = config_.get(s::windows_out_sizey);
    const int width = config_.get(s::windows_out_sizex);
    const int y = config_.get(s::windows_out_posy);
    const int x = config_.get(s::windows_out_posx);
    services_.apply_output_geometry(wxRect(x, y, width, height));
}
