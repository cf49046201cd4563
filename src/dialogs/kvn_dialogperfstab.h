// kvn_dialogperfstab: the "Stability and Performance" settings dialog. Page
// "Stability": "Open Error Message Boxes", "Set password" (sets or removes
// the settings password, kvn_password_protector.h), "Open minidump
// directory" (the crash-dump folder in the file manager) and "Disable power
// suspend and screensaver (r)". Page "Performance": the target frame rate
// (1..240), the event-queue flood guard, OpenGL vsync and "Optimize for
// SSD(e)".
//
// The dialog holds controls only; its opener (kvn_stability_settings_command.h)
// fills them from the settings and writes them back after OK. Its two buttons
// act at once, whatever the dialog's answer.
//
// GUI thread only.
#pragma once
#include <wx/dialog.h>

class wxCheckBox;
class wxSlider;
class kvn_config;
class kvn_modal_dialogs;

class kvn_dialogperfstab : public wxDialog {
public:
    static constexpr int set_password_id = 6999;
    static constexpr int open_minidumps_id = 7000;
    static constexpr int framerate_id = 7001;
    static constexpr int vsync_id = 7002;

    // dialogs: what "Set password" asks with; config: where its message box
    // keeps its place. Both must outlive the dialog.
    kvn_dialogperfstab(wxWindow* parent, kvn_modal_dialogs& dialogs, kvn_config& config, wxWindowID id = wxID_ANY,
                       const wxString& title = wxEmptyString, const wxPoint& position = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    wxCheckBox* error_boxes() const { return error_boxes_; }
    wxCheckBox* power() const { return power_; }
    wxSlider* framerate() const { return framerate_; }
    wxCheckBox* flood_guard() const { return flood_; }
    wxCheckBox* vsync() const { return vsync_; }
    wxCheckBox* optimize_ssd() const { return ssd_; }

    void OnSetPassword(wxCommandEvent& event);
    void OnOpenMinidumps(wxCommandEvent& event);

private:
    wxWindow* build_stability_page(wxWindow* book);
    wxWindow* build_performance_page(wxWindow* book);

    kvn_modal_dialogs& dialogs_;
    kvn_config& config_;
    wxCheckBox* error_boxes_ = nullptr;
    wxCheckBox* power_ = nullptr;
    wxSlider* framerate_ = nullptr;
    wxCheckBox* flood_ = nullptr;
    wxCheckBox* vsync_ = nullptr;
    wxCheckBox* ssd_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
