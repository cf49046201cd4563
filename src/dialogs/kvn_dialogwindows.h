// kvn_dialogwindows: the "Windows Startup Misc" dialog. Eight pages: the
// main window's geometry rule ("Window UI"), the single output window and
// its monitors ("Window Output"), the start-up show and kiosk mode, misc
// options (default clip, location for the sun times, the daily timer),
// the defaults of new layers, patches and tracks, and the dome-projection
// correction. The dialog only holds the controls; the settings command
// (kvn_windows_settings_command) fills them and stores them on OK. The
// only actions at once are "do(r)" (the stored output geometry to the
// running output window) and the dome-projection wizard.
//
// Ticking monitor check boxes (ids 7999 + display index) fills the output
// position and size with the union of the ticked displays.
//
// GUI thread only. config, dialogs and services outlive the dialog.
#pragma once
#include <vector>

#include <wx/dialog.h>

#include "foundation/desktop/kvn_monitor_info.h"

class kvn_config;
class kvn_modal_dialogs;
class kvn_windows_dialog_services;
class kvn_wxspinctrl;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxNotebook;
class wxRadioBox;
class wxRadioButton;
class wxScrolledWindow;
class wxSlider;
class wxSpinCtrl;
class wxStaticBoxSizer;
class wxTextCtrl;

class kvn_dialogwindows : public wxDialog {
public:
    enum : int {
        id_notebook = 6999,
        id_remember = 7000,
        id_specify = 7001,
        id_remove_frame = 7002,
        id_apply_output = 7003,
        id_different_rendersize = 7004,
        id_browse_showfile = 7016,
        id_browse_clip = 7017,
        id_scale_mode = 7018,
        id_repeat_mode = 7019,
        id_dome_wizard = 7020,
        id_first_monitor = 7999,
    };

    struct window_ui_controls {
        wxRadioButton* remember = nullptr;
        wxRadioButton* specify = nullptr;
        kvn_wxspinctrl* x = nullptr;
        kvn_wxspinctrl* y = nullptr;
        kvn_wxspinctrl* width = nullptr;
        kvn_wxspinctrl* height = nullptr;
        wxCheckBox* lock = nullptr;
    };
    struct output_controls {
        wxCheckBox* open_output = nullptr;
        wxCheckBox* remove_frame = nullptr;
        std::vector<wxCheckBox*> monitors;
        kvn_wxspinctrl* width = nullptr;
        kvn_wxspinctrl* height = nullptr;
        kvn_wxspinctrl* x = nullptr;
        kvn_wxspinctrl* y = nullptr;
        wxButton* apply = nullptr;
        wxCheckBox* different_rendersize = nullptr;
        kvn_wxspinctrl* render_width = nullptr;
        kvn_wxspinctrl* render_height = nullptr;
        wxCheckBox* amd_fix = nullptr;
    };
    struct startup_controls {
        wxTextCtrl* showfile = nullptr;
        wxButton* browse = nullptr;
        wxCheckBox* kiosk = nullptr;
    };
    struct misc_controls {
        wxTextCtrl* default_clip = nullptr;
        wxButton* browse_clip = nullptr;
        wxTextCtrl* latitude = nullptr;
        wxTextCtrl* longitude = nullptr;
        kvn_wxspinctrl* trigger_delay = nullptr;
        wxTextCtrl* daily_time = nullptr;
        wxCheckBox* show_splash = nullptr;
        wxCheckBox* tiny_cursor = nullptr;
        wxCheckBox* ask_alternative_path = nullptr;
        wxCheckBox* convert_separator = nullptr;
        wxCheckBox* use_translation = nullptr;
        wxCheckBox* reverse_mousewheel = nullptr;
        wxCheckBox* intro_tutorial = nullptr;
    };
    struct layer_controls {
        wxRadioBox* scale_mode = nullptr;
        wxRadioBox* repeat_mode = nullptr;
        wxChoice* blit_mode = nullptr;
        wxTextCtrl* positions = nullptr;
        kvn_wxspinctrl* fadein = nullptr;
        wxSlider* opacity = nullptr;
        wxCheckBox* layer_moves = nullptr;
        wxCheckBox* excluding_opacity = nullptr;
        wxCheckBox* clip_changes = nullptr;
    };
    struct track_controls {
        kvn_wxspinctrl* patch_fadein = nullptr;  // page "Set"
        wxCheckBox* crossfade = nullptr;
        kvn_wxspinctrl* track_count = nullptr;
        kvn_wxspinctrl* layer_count = nullptr;
        wxSpinCtrl* visible_layers = nullptr;
    };
    struct dome_controls {
        wxCheckBox* activate = nullptr;
        wxButton* wizard = nullptr;
    };

    // The title given is replaced by "Windows Startup Misc".
    kvn_dialogwindows(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                      const wxSize& size, kvn_config& config, kvn_modal_dialogs& dialogs,
                      kvn_windows_dialog_services& services);

    // Enables the render size fields exactly while "Different Rendering
    // Size" is ticked.
    virtual void update_rendersize_controls(wxCommandEvent& event);
    // The dome-projection wizard; afterwards, with "Activate domeprojection
    // Correction" ticked, the note that a restart is needed.
    virtual void OnDomeprojectionWizard(wxCommandEvent& event);
    // A monitor check box: the output fields take the union of the ticked
    // displays; no display ticked clears "Open Output Window" only.
    virtual void OnMonitorCheck(wxCommandEvent& event);

    // Enables the main window's fields exactly while "Specify Size and
    // Position" is selected.
    void update_position_controls(wxCommandEvent& event);
    void OnRememberPosition(wxCommandEvent& event);
    // "do(r)": the stored output geometry to the running output window.
    void OnApplyOutputGeometry(wxCommandEvent& event);
    void OnBrowseStartupShowfile(wxCommandEvent& event);
    void OnBrowseDefaultClip(wxCommandEvent& event);

    // "Mon.2(1920x1080) @ 1920/0, Scale 150%)"
    static wxString monitor_label(const kvn_monitor_info& monitor);

    window_ui_controls& window_ui() { return window_ui_; }
    output_controls& output() { return output_; }
    startup_controls& startup() { return startup_; }
    misc_controls& misc() { return misc_; }
    layer_controls& layers() { return layers_; }
    track_controls& tracks() { return tracks_; }
    dome_controls& dome() { return dome_; }
    wxNotebook* notebook() const { return notebook_; }

private:
    wxWindow* build_window_ui_page(wxWindow* book);
    wxWindow* build_output_page(wxWindow* book);
    wxWindow* build_startup_page(wxWindow* book);
    wxWindow* build_misc_page(wxWindow* book);
    wxWindow* build_layers_page(wxWindow* book);
    wxWindow* build_set_page(wxWindow* book);
    wxWindow* build_track_page(wxWindow* book);
    wxWindow* build_dome_page(wxWindow* book);
    kvn_wxspinctrl* make_spin(wxWindow* parent, int minimum, int maximum, int initial);
    void fill_blit_modes();
    void add_monitor_checkboxes();
    void browse_into(wxTextCtrl* field, const wxString& title, const wxString& file, const wxString& filter);

    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvn_windows_dialog_services& services_;
    wxNotebook* notebook_ = nullptr;
    wxScrolledWindow* output_page_ = nullptr;
    wxStaticBoxSizer* monitor_box_ = nullptr;
    window_ui_controls window_ui_;
    output_controls output_;
    startup_controls startup_;
    misc_controls misc_;
    layer_controls layers_;
    track_controls tracks_;
    dome_controls dome_;

    wxDECLARE_EVENT_TABLE();
};
