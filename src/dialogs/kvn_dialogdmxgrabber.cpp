/*
 * Translates between a kvn_dmx_fixture and a few controls, and draws the resulting channel layout
 * into a grid. update_controls reads the fixture into the controls and compute_layout writes the
 * controls back; the spin and choice handlers only redraw, so draw_preview works from the controls
 * alone and needs no fixture. pattern_of supplies the colour channels to the sizing, drawing and
 * writing code, which keeps the preview and the rebuilt fixture in step.
 */
#include "dialogs/kvn_dialogdmxgrabber.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "control/kvn_dmx_fixture.h"
#include "dialogs/kvn_fixturesaver.h"
#include "foundation/desktop/kvn_modal_dialogs.h"

namespace {

// The control identifiers the event table binds.
enum grabber_control_id {
    id_size_x = 7000,
    id_size_y = 7003,
    id_start_channel = 7006,
    id_load_fixture = 7009,
    id_save_fixture = 7012,
    id_channels_before = 7015,
    id_grab_type = 7018,
    id_channels_after = 7021,
};

constexpr int grabber_dialog_width_px = 1034;
constexpr int grabber_dialog_height_px = 680;
constexpr int grabber_border_px = 5;
constexpr int grabber_cell_px = 20;
constexpr int grabber_max_pixels = 100;
constexpr int grabber_max_extra_channels = 100;

const wxColour grabber_cell_background(250, 250, 250);
const wxColour grabber_cell_text(200, 200, 200);
const wxColour grabber_grid_lines(16, 16, 16);
const wxColour grabber_before_colour(0, 150, 0);
const wxColour grabber_after_colour(0, 100, 0);
const wxColour grabber_rgb_colour(128, 0, 0);
const wxColour grabber_rgbw_colour(255, 128, 64);
const wxColour grabber_sum_colour(255, 201, 14);

// The colour channels every pixel of a grab type carries, in order.
struct colour_channel_pattern {
    // compute_layout stores this as the name of each colour channel, and update_controls compares
    // that name to find the grab type again. A name changed here must be changed there too.
    const char* name;
    // Both lists need one entry per colour channel: draw_preview counts channels with value_types,
    // while mark_pixel draws from cell_texts.
    std::vector<int> value_types;
    std::vector<const char*> cell_texts;
};

// The patterns are function-local statics, so the returned reference stays valid after the call. A
// choice without a selection gives -1 and falls into the default, so callers get a usable pattern
// in that case too.
const colour_channel_pattern& pattern_of(int grab_type) {
    static const colour_channel_pattern rgb{"rgb", {1, 2, 3}, {"r", "g", "b"}};
    static const colour_channel_pattern rgbw{"rgbw", {1, 2, 3, 4}, {"r", "g", "b", "w"}};
    static const colour_channel_pattern sum{"rgb_sum", {5}, {"s"}};
    switch (grab_type) {
        case kvn_dialogdmxgrabber::grab_rgbw: return rgbw;
        case kvn_dialogdmxgrabber::grab_rgb_sum: return sum;
        default: return rgb;
    }
}

// Follows the same cases as pattern_of, including the fallback to RGB; a new grab type needs an
// entry in both.
const wxColour& colour_of(int grab_type) {
    switch (grab_type) {
        case kvn_dialogdmxgrabber::grab_rgbw: return grabber_rgbw_colour;
        case kvn_dialogdmxgrabber::grab_rgb_sum: return grabber_sum_colour;
        default: return grabber_rgb_colour;
    }
}

wxSpinCtrl* make_spin(wxWindow* parent, int id, int max) {
    return new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, max, 0);
}

wxStaticText* make_label(wxWindow* parent, const char* text) {
    return new wxStaticText(parent, wxID_ANY, wxGetTranslation(text));
}

kvn_dmx_fixture::channel fixture_channel(const char* name, int value_type) {
    kvn_dmx_fixture::channel channel;
    channel.name = name;
    channel.value_type = value_type;
    return channel;
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(kvn_dialogdmxgrabber, wxDialog)
    EVT_SPINCTRL(id_size_x, kvn_dialogdmxgrabber::OnSizeX)
    EVT_SPINCTRL(id_size_y, kvn_dialogdmxgrabber::OnSizeY)
    EVT_SPINCTRL(id_start_channel, kvn_dialogdmxgrabber::OnStartChannel)
    EVT_BUTTON(id_load_fixture, kvn_dialogdmxgrabber::OnLoadFixture)
    EVT_BUTTON(id_save_fixture, kvn_dialogdmxgrabber::OnSaveFixture)
    EVT_SPINCTRL(id_channels_before, kvn_dialogdmxgrabber::OnPreChannels)
    EVT_CHOICE(id_grab_type, kvn_dialogdmxgrabber::OnGrabType)
    EVT_SPINCTRL(id_channels_after, kvn_dialogdmxgrabber::OnPostChannels)
wxEND_EVENT_TABLE()
// clang-format on

kvn_dialogdmxgrabber::kvn_dialogdmxgrabber(kvn_config& config, kvn_modal_dialogs& dialogs, wxWindow* parent,
                                           wxWindowID id, const wxString& title, const wxPoint& position,
                                           const wxSize& size)
    : wxDialog(parent, id, title, position, size, wxDEFAULT_DIALOG_STYLE), config_(config), dialogs_(dialogs) {
    // The controls must exist before the selection is set and the preview reads them. Both sizes
    // start at 0, so this first drawing has no pixels and shows plain channel numbers.
    create_controls();
    grab_type_->SetSelection(grab_rgb);
    draw_preview();
    lay_out();
}

void kvn_dialogdmxgrabber::create_controls() {
    size_x_ = make_spin(this, id_size_x, grabber_max_pixels);
    size_y_ = make_spin(this, id_size_y, grabber_max_pixels);
    // Start channels are 0-based, so the highest one in a universe of 512 channels is 511.
    start_channel_ = make_spin(this, id_start_channel, universe_channels - 1);
    channels_before_ = make_spin(this, id_channels_before, grabber_max_extra_channels);
    channels_after_ = make_spin(this, id_channels_after, grabber_max_extra_channels);
    grab_type_ = new wxChoice(this, id_grab_type);
    // The item index is used directly as a grab_type value, so the order here must match the enum:
    // 0 RGB, 1 RGBW, 2 RGB Sum.
    for (const char* text : {"RGB", "RGBW", "RGB Sum"}) grab_type_->Append(wxGetTranslation(text));

    preview_ = new wxGrid(this, wxID_ANY);
    preview_->CreateGrid(preview_rows, preview_columns);
    preview_->EnableEditing(false);
    preview_->DisableDragRowSize();
    preview_->DisableDragColSize();
    preview_->SetRowLabelSize(0);
    preview_->SetColLabelSize(0);
    // The grid already has its rows and columns, and passing true resizes these as well, not just
    // ones added later.
    preview_->SetDefaultColSize(grabber_cell_px, true);
    preview_->SetDefaultRowSize(grabber_cell_px, true);
    preview_->SetDefaultCellAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    preview_->SetGridLineColour(grabber_grid_lines);
    preview_->SetLabelBackgroundColour(*wxWHITE);
}

void kvn_dialogdmxgrabber::lay_out() {
    auto* size_group = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Grabber Pixel Size and DMX Channel"));
    auto* size_row = new wxBoxSizer(wxHORIZONTAL);
    size_row->Add(make_label(this, "Size in Pixels ( X / Y )"), 0, wxALL | wxALIGN_CENTER_VERTICAL, grabber_border_px);
    size_row->Add(size_x_, 0, wxALL, grabber_border_px);
    size_row->Add(size_y_, 0, wxALL, grabber_border_px);
    auto* start_row = new wxBoxSizer(wxHORIZONTAL);
    start_row->Add(make_label(this, "DMX Start Channel"), 0, wxALL | wxALIGN_CENTER_VERTICAL, grabber_border_px);
    start_row->Add(start_channel_, 0, wxALL, grabber_border_px);
    start_row->Add(new wxButton(this, id_load_fixture, wxGetTranslation("Load Fixture")), 0, wxALL, grabber_border_px);
    start_row->Add(new wxButton(this, id_save_fixture, wxGetTranslation("Save Fixture")), 0, wxALL, grabber_border_px);
    size_group->Add(size_row);
    size_group->Add(start_row);

    auto* layout_group = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Fixture DMX Layout"));
    // The sizer fills row by row with three columns, so the three controls form the first row and
    // each label lands under its control. Adding them in another order would pair labels with the
    // wrong controls.
    auto* layout_grid = new wxFlexGridSizer(2, 3, grabber_border_px, grabber_border_px);
    layout_grid->Add(channels_before_);
    layout_grid->Add(grab_type_);
    layout_grid->Add(channels_after_);
    layout_grid->Add(make_label(this, "DMX channels before RGB"));
    layout_grid->Add(make_label(this, "Grab Type"));
    layout_grid->Add(make_label(this, "DMX channels after RGB"));
    layout_group->Add(layout_grid, 0, wxALL, grabber_border_px);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(size_group, 1, wxEXPAND | wxALL, grabber_border_px);
    top->Add(layout_group, 1, wxEXPAND | wxALL, grabber_border_px);

    auto* preview_group = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("DMX Preview"));
    preview_group->Add(preview_, 1, wxEXPAND | wxALL, grabber_border_px);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK), 0, wxALL, grabber_border_px);
    buttons->Add(new wxButton(this, wxID_CANCEL), 0, wxALL, grabber_border_px);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 2, wxEXPAND);
    column->Add(preview_group, 3, wxEXPAND | wxALL, grabber_border_px);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    SetSizer(column);
    SetSize(grabber_dialog_width_px, grabber_dialog_height_px);
    Layout();
    CentreOnScreen();
}

bool kvn_dialogdmxgrabber::edit_fixture(kvn_config& config, kvn_modal_dialogs& dialogs, wxWindow* parent,
                                        kvn_dmx_fixture& fixture, int& dmx_start_value) {
    kvn_dialogdmxgrabber dialog(config, dialogs, parent, wxID_ANY, wxGetTranslation("DMX Grabber"));
    dialog.set_fixture(&fixture);
    // update_controls runs after this and replaces the value with the fixture's matrix_dmx_start
    // when the fixture's first pixel has channels. The caller's start value stays in the control
    // only when there is no such pixel.
    dialog.set_start_channel(dmx_start_value);
    dialog.update_controls();
    if (dialogs.show_modal_dialog(dialog) != wxID_OK) return false;
    dmx_start_value = dialog.start_channel();
    // compute_layout also stores the start channel in the fixture, so after OK the caller's value
    // and matrix_dmx_start are equal.
    dialog.compute_layout();
    return true;
}

void kvn_dialogdmxgrabber::set_start_channel(int channel) { start_channel_->SetValue(channel); }

int kvn_dialogdmxgrabber::start_channel() const { return start_channel_->GetValue(); }

void kvn_dialogdmxgrabber::update_controls() {
    // front() needs a non-empty vector, so the order of these tests matters. On an early return
    // the controls keep their values and the preview is not redrawn.
    if (!fixture_ || fixture_->sub_fixtures.empty() || fixture_->sub_fixtures.front().channels.empty()) return;
    size_x_->SetValue(fixture_->matrix_width);
    size_y_->SetValue(fixture_->matrix_height);
    start_channel_->SetValue(fixture_->matrix_dmx_start);

    const std::vector<kvn_dmx_fixture::channel>& channels = fixture_->sub_fixtures.front().channels;
    // Counts the leading channels without a value type. For none, none, 1, 2, 3, none the loop
    // stops at index 2, so two channels lie before the colour.
    std::size_t first_colour = 0;
    while (first_colour < channels.size() && channels[first_colour].value_type == kvn_dmx_fixture::value_none) {
        ++first_colour;
    }
    int after = 0;
    // Counts the channels without a value type behind the first colour channel, wherever they
    // stand; in the example above that is one. If no colour channel exists, first_colour equals
    // the size, the loop does not run and the count stays 0.
    for (std::size_t i = first_colour + 1; i < channels.size(); ++i) {
        if (channels[i].value_type == kvn_dmx_fixture::value_none) ++after;
    }
    channels_before_->SetValue(static_cast<int>(first_colour));
    channels_after_->SetValue(after);
    // A pixel without a colour channel (only from a file) reads as "RGB".
    const std::string name = first_colour < channels.size() ? channels[first_colour].name : std::string();
    grab_type_->SetSelection(name == "rgb_sum" ? grab_rgb_sum : name == "rgbw" ? grab_rgbw : grab_rgb);
    // Setting the controls by program sends no spin or choice events, so the handlers do not
    // redraw and it has to be done here.
    draw_preview();
}

// Builds one pixel from the controls and copies it width times height. Earlier pixels are replaced
// as a whole, so differences between them are lost. If either size is 0 the fixture ends up
// without pixels, and a later update_controls returns early on it.
void kvn_dialogdmxgrabber::compute_layout() {
    if (!fixture_) return;
    const int width = size_x_->GetValue();
    const int height = size_y_->GetValue();
    const int before = channels_before_->GetValue();
    const int after = channels_after_->GetValue();
    const colour_channel_pattern& pattern = pattern_of(grab_type_->GetSelection());

    kvn_dmx_fixture::sub_fixture pixel;
    for (int i = 0; i < before; ++i) pixel.channels.push_back(fixture_channel("pre", kvn_dmx_fixture::value_none));
    // Each colour channel gets the pattern's name, not one of its own: an RGB pixel holds three
    // channels called "rgb" that differ only in their value type.
    for (const int type : pattern.value_types) pixel.channels.push_back(fixture_channel(pattern.name, type));
    for (int i = 0; i < after; ++i) pixel.channels.push_back(fixture_channel("post", kvn_dmx_fixture::value_none));

    fixture_->matrix_width = width;
    fixture_->matrix_height = height;
    fixture_->matrix_dmx_start = start_channel();
    fixture_->sub_fixtures.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), pixel);
}

// Resets text as well as colours, because mark_channel overwrites the number in a cell. The
// numbers shown are 1-based, from 1 to 512, so start channel 0 is the cell labelled 1.
void kvn_dialogdmxgrabber::clear_preview() {
    for (int row = 0; row < preview_rows; ++row) {
        for (int column = 0; column < preview_columns; ++column) {
            preview_->SetCellBackgroundColour(row, column, grabber_cell_background);
            preview_->SetCellTextColour(row, column, grabber_cell_text);
            preview_->SetCellValue(row, column, wxString::Format("%d", row * preview_columns + column + 1));
        }
    }
}

void kvn_dialogdmxgrabber::mark_channel(int channel, const wxColour& background, const wxString& text) {
    // A layout that runs past the last channel continues at the first cell. With start channel 510
    // an RGB pixel takes cells 510, 511 and 0. The remainder also keeps row and column inside the
    // grid: channel 37 is row 1, column 5.
    const int cell = channel % universe_channels;
    const int row = cell / preview_columns;
    const int column = cell % preview_columns;
    preview_->SetCellBackgroundColour(row, column, background);
    preview_->SetCellValue(row, column, text);
}

// Draws one pixel and moves channel on to the first channel of the next one. With two channels
// before and two after, an RGB pixel reads < - r g b - >; a single channel before shows only "<",
// a single one after only ">".
void kvn_dialogdmxgrabber::mark_pixel(int& channel, int before, int after) {
    const int type = grab_type_->GetSelection();
    for (int i = 0; i < before; ++i) mark_channel(channel++, grabber_before_colour, i == 0 ? "<" : "-");
    for (const char* text : pattern_of(type).cell_texts) mark_channel(channel++, colour_of(type), text);
    for (int i = 0; i < after; ++i) mark_channel(channel++, grabber_after_colour, i == after - 1 ? ">" : "-");
}

void kvn_dialogdmxgrabber::draw_preview() {
    // The batch holds back repainting while the 512 cells are rewritten. Each BeginBatch needs its
    // EndBatch, so the early return below has its own, placed before the message box so that the
    // cleared grid can repaint.
    preview_->BeginBatch();
    clear_preview();
    const int before = channels_before_->GetValue();
    const int after = channels_after_->GetValue();
    const long long pixels = static_cast<long long>(size_x_->GetValue()) * size_y_->GetValue();
    const long long per_pixel =
        before + after + static_cast<long long>(pattern_of(grab_type_->GetSelection()).value_types.size());
    // Compares the number of channels, not where they end: 170 RGB pixels need 510 and are drawn,
    // 171 need 513 and are not. The start channel plays no part here, since mark_channel wraps
    // around.
    if (pixels * per_pixel > universe_channels) {
        preview_->EndBatch();
        dialogs_.show_message_box(nullptr, "Warning: sum greater than one Universe", "Grabber exceeded",
                                  wxOK | wxICON_ERROR, wxDefaultPosition);
        return;
    }
    int channel = start_channel();
    // channel is passed by reference and runs through all pixels, so each pixel begins where the
    // previous one ended.
    for (long long pixel = 0; pixel < pixels; ++pixel) mark_pixel(channel, before, after);
    preview_->EndBatch();
}

// The control already holds its new value when the event arrives, so these handlers ignore the
// event and let draw_preview read all controls afresh.
void kvn_dialogdmxgrabber::OnSizeX(wxSpinEvent& /*event*/) { draw_preview(); }
void kvn_dialogdmxgrabber::OnSizeY(wxSpinEvent& /*event*/) { draw_preview(); }
void kvn_dialogdmxgrabber::OnStartChannel(wxSpinEvent& /*event*/) { draw_preview(); }
void kvn_dialogdmxgrabber::OnPreChannels(wxSpinEvent& /*event*/) { draw_preview(); }
void kvn_dialogdmxgrabber::OnPostChannels(wxSpinEvent& /*event*/) { draw_preview(); }
void kvn_dialogdmxgrabber::OnGrabType(wxCommandEvent& /*event*/) { draw_preview(); }

void kvn_dialogdmxgrabber::OnLoadFixture(wxCommandEvent& /*event*/) {
    if (!fixture_) return;
    // A loaded file refreshes the controls and the preview through the
    // saver; a file that is not loaded leaves both as they are.
    kvn_fixturesaver saver(config_, dialogs_, *fixture_, *this);
    saver.open_with_dialog(false);
}

void kvn_dialogdmxgrabber::OnSaveFixture(wxCommandEvent& /*event*/) {
    if (!fixture_) return;
    // The saver is given the fixture, so the values in the controls must be moved into it first.
    compute_layout();
    // A file that cannot be written is reported by the fixture.
    kvn_fixturesaver saver(config_, dialogs_, *fixture_, *this);
    saver.save_as();
}
