// kvn_dialogdmxgrabber: "DMX Grabber", where the operator defines how the
// pixels of a DMX grabber mapping element become DMX channels: the grab
// size in pixels, the first DMX channel (a 0-based index within the
// universe), and one pattern of channels for every pixel (channels before
// the colour, the colour channels of the grab type, channels after it). The
// dialog edits the element's fixture (kvn_dmx_fixture) through a pointer it
// does not own, shows one universe of 512 channels as a 16 x 32 grid with
// the channels the layout occupies marked, warns ("Grabber exceeded") when
// the layout needs more than one universe, and loads and saves the fixture
// as a file of its own (kvn_fixturesaver).
//
// Only the first pixel of a fixture is read: the dialog describes every
// pixel by it. "Load Fixture" reads straight into the fixture and "Save
// Fixture" first rebuilds the fixture from the controls, so Cancel undoes
// neither.
//
// The opener runs edit_fixture; the message boxes and file dialogs go
// through the modal dialogs it hands in, the fixture file's remembered
// folder and dialog position to the store it hands in.
//
// GUI thread only.
#pragma once
#include <wx/colour.h>
#include <wx/dialog.h>

class kvn_config;
class kvn_dmx_fixture;
class kvn_modal_dialogs;
class wxChoice;
class wxCommandEvent;
class wxGrid;
class wxSpinCtrl;
class wxSpinEvent;

class kvn_dialogdmxgrabber : public wxDialog {
public:
    // The grab types, as the choice lists them.
    enum grab_type { grab_rgb = 0, grab_rgbw = 1, grab_rgb_sum = 2 };
    static constexpr int preview_rows = 16;
    static constexpr int preview_columns = 32;
    static constexpr int universe_channels = preview_rows * preview_columns;

    // The store and the dialogs must outlive the dialog. The style is always
    // the default dialog style.
    kvn_dialogdmxgrabber(kvn_config& config, kvn_modal_dialogs& dialogs, wxWindow* parent, wxWindowID id,
                         const wxString& title, const wxPoint& position = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize);

    // The "Define Fixture" flow of a DMX grabber element: shows the dialog
    // over parent for the element's fixture and start channel; on OK stores
    // the start channel in dmx_start_value, rebuilds the fixture from the
    // controls and answers true. After Cancel only what "Load Fixture" and
    // "Save Fixture" did to the fixture remains.
    static bool edit_fixture(kvn_config& config, kvn_modal_dialogs& dialogs, wxWindow* parent, kvn_dmx_fixture& fixture,
                             int& dmx_start_value);

    // The fixture being edited; null until the opener sets it.
    void set_fixture(kvn_dmx_fixture* fixture) { fixture_ = fixture; }
    kvn_dmx_fixture* fixture() const { return fixture_; }
    void set_start_channel(int channel);
    int start_channel() const;

    // Fills the controls from the fixture's first pixel and redraws the
    // preview; a fixture without a first pixel with channels changes
    // nothing.
    void update_controls();
    // Rebuilds the fixture's pixels and channels from the controls.
    void compute_layout();
    // Redraws the grid; a layout over one universe shows the warning and
    // leaves the grid showing channel numbers only.
    void draw_preview();

    virtual void OnSizeX(wxSpinEvent& event);
    virtual void OnSizeY(wxSpinEvent& event);
    virtual void OnStartChannel(wxSpinEvent& event);
    virtual void OnPreChannels(wxSpinEvent& event);
    virtual void OnPostChannels(wxSpinEvent& event);
    virtual void OnLoadFixture(wxCommandEvent& event);
    virtual void OnSaveFixture(wxCommandEvent& event);
    virtual void OnGrabType(wxCommandEvent& event);

    wxSpinCtrl* size_x_control() const { return size_x_; }
    wxSpinCtrl* size_y_control() const { return size_y_; }
    wxSpinCtrl* start_channel_control() const { return start_channel_; }
    wxSpinCtrl* channels_before_control() const { return channels_before_; }
    wxSpinCtrl* channels_after_control() const { return channels_after_; }
    wxChoice* grab_type_control() const { return grab_type_; }
    wxGrid* preview() const { return preview_; }

private:
    void create_controls();
    void lay_out();
    void clear_preview();
    void mark_channel(int channel, const wxColour& background, const wxString& text);
    void mark_pixel(int& channel, int before, int after);

    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvn_dmx_fixture* fixture_ = nullptr;
    wxSpinCtrl* size_x_ = nullptr;
    wxSpinCtrl* size_y_ = nullptr;
    wxSpinCtrl* start_channel_ = nullptr;
    wxSpinCtrl* channels_before_ = nullptr;
    wxSpinCtrl* channels_after_ = nullptr;
    wxChoice* grab_type_ = nullptr;
    wxGrid* preview_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
