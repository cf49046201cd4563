// kvn_dialogfilecache: the "Cache and File Settings" dialog. Page "Cache
// Path": the cache mode (no frame cache, a cache folder beside each media
// file, one absolute cache folder), the folder of that mode (read-only)
// and "..." to choose the absolute cache folder. Page "Cache Management":
// the absolute cache folder's frame cache files ("*.kvc") as a tree of
// their folders, as it was when the dialog opened; "Delete" deletes the
// cache files of every selected node (and a folder node's folder when that
// empties it). Page "File Specific Settings": the stored per-file media
// settings (file and codec); "Delete selected settings" removes those whose
// media no clip uses, the others stay with the box "Cannot delete entry
// while media is in use (running/preload)".
//
// The mode is the opener's to load and store (kvn_filecache_settings_command.h);
// a chosen folder, deleted cache files and deleted settings take effect at
// once and stay when the dialog is cancelled.
//
// GUI thread only.
#pragma once
#include <wx/dialog.h>

class kvn_config;
class kvn_globalmediacache;
class kvn_modal_dialogs;
class wxListCtrl;
class wxRadioBox;
class wxTextCtrl;
class wxTreeCtrl;
class wxButton;

class kvn_dialogfilecache : public wxDialog {
public:
    static constexpr int mode_id = 20018;
    static constexpr int path_id = 20019;
    static constexpr int choose_id = 20020;
    static constexpr int tree_id = 20021;
    static constexpr int delete_id = 6999;
    static constexpr int delete_settings_id = 7000;

    // The settings, the dialogs and the media cache (null: no media is
    // open) outlive the dialog.
    kvn_dialogfilecache(wxWindow* parent, kvn_config& config, kvn_modal_dialogs& dialogs,
                        kvn_globalmediacache* media_cache, wxWindowID id = wxID_ANY,
                        const wxString& title = wxEmptyString);

    wxRadioBox* mode() const { return mode_; }
    wxTextCtrl* path() const { return path_; }
    wxButton* choose() const { return choose_; }
    wxTreeCtrl* tree() const { return tree_; }
    wxListCtrl* file_settings() const { return settings_; }

    // The path field and the enabled controls follow the selected mode.
    void on_cache_mode_changed(wxCommandEvent& event);
    void on_choose_cache_folder(wxCommandEvent& event);
    void on_delete_cache_entries(wxCommandEvent& event);
    void on_delete_file_settings(wxCommandEvent& event);
    // Writes the settings file, then lists the per-file settings anew.
    void fill_file_settings_list();

private:
    wxWindow* build_path_page(wxWindow* book);
    wxWindow* build_management_page(wxWindow* book);
    wxWindow* build_file_settings_page(wxWindow* book);
    void fill_cache_tree();
    wxString absolute_cache_folder();

    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvn_globalmediacache* media_cache_;
    wxString tree_root_;
    wxRadioBox* mode_ = nullptr;
    wxTextCtrl* path_ = nullptr;
    wxButton* choose_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
    wxListCtrl* settings_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
