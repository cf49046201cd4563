// kvn_dialog_shaders2: "Shader Management": the files of the effects
// folder (each "active", "inactive" or "system"; activating a row toggles
// the file between active and inactive by a leading "_" of its name), and
// the download of effect packs from a pack repository over HTTPS.
//
// A source is a repository address without scheme ending with "/"; the
// source field offers the stored sources ("shader"
// shader_download_sources), the opener stores them after OK
// (load_download_sources). "Update Shader Sources" fills the field from the
// repository's "sources.txt"; "Update Shaders From" reads the pack list
// "fxpack.txt" below the field's source and starts a run: one request a
// second for each pack token, in list order, shown by a progress dialog
// (kvn_dialog_downloading, modal over this one while the run goes on, so
// that its Cancel can be pressed). A pack goes into the effects folder only
// through kvn_fxpack_store (a safe path below the folder, a zip archive);
// an unsafe token is never asked for. The requests run off the GUI thread
// (kvn_https_requests, trusting "/https/" ca_file or else the system's
// store); destroying the dialog cancels what is still in flight.
//
// GUI thread only.
#pragma once
#include <wx/dialog.h>
#include <wx/timer.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "net/https/kvn_https_requests.h"

class kvn_config;
class kvn_dialog_downloading;
class kvn_effect_files;
class kvn_modal_dialogs;
class wxComboBox;
class wxListCtrl;
class wxListEvent;

class kvn_dialog_shaders2 : public wxDialog {
public:
    static constexpr int download_id = 6999;
    static constexpr int update_sources_id = 7000;

    // The settings, the dialogs and the effect files outlive the dialog.
    // repository: the source "Update Shader Sources" reads from.
    kvn_dialog_shaders2(wxWindow* parent, kvn_config& config, kvn_modal_dialogs& dialogs, kvn_effect_files& effects,
                        const wxString& repository, wxWindowID id = wxID_ANY, const wxString& title = "Shaders",
                        const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = wxDEFAULT_DIALOG_STYLE);
    ~kvn_dialog_shaders2() override;

    // The maker's pack repository: its host, "/", the first two characters
    // of the build text and "/".
    static wxString default_download_source();

    // Stores the source field's items and its selected item.
    void load_download_sources();
    void refresh_installed_list();
    // Starts a download run over the tokens of list_text below source.
    void download_packs(const std::string& list_text, const std::string& source);

    wxListCtrl* installed_list() const { return installed_; }
    wxComboBox* source_field() const { return sources_; }
    // The progress dialog of the run going on, else null.
    kvn_dialog_downloading* progress() const { return progress_.get(); }
    // Requests sent whose responses have not come back.
    int requests_in_flight() const { return waiting_; }
    // The rows of the last run's progress list as they ended: token and
    // state, in list order (kept when its progress dialog is gone).
    struct pack_row {
        std::string token;
        std::string state;
    };
    const std::vector<pack_row>& last_run() const { return rows_; }

    void OnToggleActivation(wxListEvent& event);
    void OnDownLoad(wxCommandEvent& event);
    void OnUpdateSources(wxCommandEvent& event);

private:
    // One pack token of a run and its row in the progress list.
    struct pack_request {
        std::string token;
        bool safe = false;
    };

    void fill_sources();
    bool effects_folder_writable();
    void on_sources_list(const kvn_https_response& response);
    void on_pack_list(const kvn_https_response& response, const std::string& source);
    void request_next_pack();
    void on_pace(wxTimerEvent& event);
    void store_pack(const kvn_https_response& response, int row, int run);
    void set_progress_state(int row, int run, const wxString& state);
    void end_run_when_done();
    void on_text_enter(wxCommandEvent& event);

    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvn_effect_files& effects_;
    wxString repository_;
    wxListCtrl* installed_ = nullptr;
    wxComboBox* sources_ = nullptr;

    // The download run.
    std::unique_ptr<kvn_dialog_downloading> progress_;
    // The progress dialog of an ended run while its modal run returns.
    std::unique_ptr<kvn_dialog_downloading> ended_progress_;
    bool showing_progress_ = false;
    std::deque<pack_request> pending_;
    std::vector<pack_row> rows_;
    std::string run_source_;
    int run_ = 0;  // counts runs: a response of an ended run marks no row
    int next_row_ = 0;
    int waiting_ = 0;
    bool pacing_ = false;
    wxTimer pace_;

    // Last: destroyed first, so no request outlives what it reports to.
    kvn_https_requests requests_;

    wxDECLARE_EVENT_TABLE();
};
