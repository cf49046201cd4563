/*
 * Shows the cache folder, the files in it and the stored per-file settings on three notebook
 * pages, and lets the user change the folder or delete entries. The page builders create the
 * controls, after which fill_cache_tree and fill_file_settings_list load them from disk and from
 * config_. The texts of the tree nodes and list rows are also the keys for deletion: the handlers
 * read a path or file name back from the control. Choosing a folder and deleting act at once,
 * without waiting for OK.
 */
#include "dialogs/kvn_dialogfilecache.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dialogs/kvn_cache_folder.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/files/kvn_app_folders.h"
#include "media/cache/kvn_globalmediacache.h"
#include "tinyxml.h"

// OK and Cancel need no entry here, because wxDialog closes itself on wxID_OK and wxID_CANCEL.
wxBEGIN_EVENT_TABLE(kvn_dialogfilecache, wxDialog)
    EVT_RADIOBOX(kvn_dialogfilecache::mode_id, kvn_dialogfilecache::on_cache_mode_changed)
    EVT_BUTTON(kvn_dialogfilecache::choose_id, kvn_dialogfilecache::on_choose_cache_folder)
    EVT_BUTTON(kvn_dialogfilecache::delete_id, kvn_dialogfilecache::on_delete_cache_entries)
    EVT_BUTTON(kvn_dialogfilecache::delete_settings_id, kvn_dialogfilecache::on_delete_file_settings)
wxEND_EVENT_TABLE()

namespace {
constexpr int filecache_border_px = 5;
constexpr int filecache_width_px = 800;
constexpr int filecache_height_px = 500;
// The values are the positions of the radio box items, so the order of the texts in
// build_path_page must match.
enum filecache_mode { no_cache = 0, relative_cache = 1, absolute_cache = 2 };
}  // namespace

kvn_dialogfilecache::kvn_dialogfilecache(wxWindow* parent, kvn_config& config, kvn_modal_dialogs& dialogs,
                                         kvn_globalmediacache* media_cache, wxWindowID id, const wxString& /*title*/)
    : wxDialog(parent, id, wxGetTranslation("Cache and File Settings"), wxDefaultPosition,
               wxSize(filecache_width_px, filecache_height_px), wxDEFAULT_DIALOG_STYLE, "dialog"),
      config_(config),
      dialogs_(dialogs),
      media_cache_(media_cache) {
    // The notebook comes first because it is the parent of each page.
    auto* book = new wxNotebook(this, wxID_ANY);
    book->AddPage(build_path_page(book), wxGetTranslation("Cache Path"));
    book->AddPage(build_management_page(book), wxGetTranslation("Cache Management"));
    book->AddPage(build_file_settings_page(book), wxGetTranslation("File Specific Settings"));

    auto* ok = new wxButton(this, wxID_OK);
    auto* cancel = new wxButton(this, wxID_CANCEL);
    ok->SetDefault();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxALL, filecache_border_px);
    buttons->Add(cancel, 0, wxALL, filecache_border_px);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(book, 1, wxEXPAND | wxALL, filecache_border_px);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    SetSizer(column);
    SetSize(wxSize(filecache_width_px, filecache_height_px));
    Layout();
    CentreOnParent();
    // Both fills write into controls that the page builders create, so they can run only after the
    // pages exist.
    fill_cache_tree();
    fill_file_settings_list();
}

wxWindow* kvn_dialogfilecache::build_path_page(wxWindow* book) {
    auto* page = new wxPanel(book);
    const wxString modes[] = {wxGetTranslation("No Filecache"), wxGetTranslation("Relative Cachefolder to Clip"),
                              wxGetTranslation("Absolute Cachefolder")};
    mode_ = new wxRadioBox(page, mode_id, wxGetTranslation("Cache Path(e)"), wxDefaultPosition, wxDefaultSize, 3, modes,
                           1, wxRA_SPECIFY_COLS);
    mode_->SetToolTip(wxGetTranslation(
        "'No Filecache' will directly load from media files, if possible (does not work with image sequences)\n"
        "'Relative Cachefolder' will create a folder relative to media file. Use this if you have different clips "
        "with the same name\n'Absolute' is the recommended default."));
    // Selecting by program sends no radio box event, so on_cache_mode_changed does not run here.
    mode_->SetSelection(no_cache);
    // Typing a folder would store nothing: the field only shows it.
    path_ = new wxTextCtrl(page, path_id, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    path_->SetToolTip(wxGetTranslation("Enter cachefolder here"));
    choose_ = new wxButton(page, choose_id, "...");
    choose_->SetToolTip(wxGetTranslation("Press button to choose a folder"));
    // The spacers fill the unused cells of the three columns: the first row holds the mode box and
    // two spacers, the second a spacer, the path and the button. Column 1 grows, so the path field
    // takes the spare width.
    auto* grid = new wxFlexGridSizer(2, 3, filecache_border_px, filecache_border_px);
    grid->AddGrowableCol(1);
    grid->Add(mode_);
    grid->Add(20, 20);
    grid->Add(20, 20);
    grid->Add(20, 20);
    grid->Add(path_, 1, wxEXPAND);
    grid->Add(choose_);
    page->SetSizer(grid);
    return page;
}

wxWindow* kvn_dialogfilecache::build_management_page(wxWindow* book) {
    auto* page = new wxPanel(book);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, wxGetTranslation("Current Cached Media (e)"));
    // wxTR_MULTIPLE is required by on_delete_cache_entries, which calls GetSelections; that call
    // is meant for trees with multiple selection.
    tree_ = new wxTreeCtrl(box->GetStaticBox(), tree_id, wxDefaultPosition, wxDefaultSize,
                           wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_MULTIPLE | wxSUNKEN_BORDER);
    tree_->SetToolTip(wxGetTranslation(
        "You can see and delete unused cache files here\nAbsolute cache mode (see previous tab) only!"));
    box->Add(tree_, 1, wxEXPAND | wxALL, filecache_border_px);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(box, 1, wxEXPAND | wxALL, filecache_border_px);
    column->Add(new wxButton(page, delete_id, wxGetTranslation("Delete")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL,
                filecache_border_px);
    page->SetSizer(column);
    return page;
}

wxWindow* kvn_dialogfilecache::build_file_settings_page(wxWindow* book) {
    auto* page = new wxPanel(book);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, page,
                                     wxGetTranslation("These are stored settings for specific files. To change a "
                                                      "setting, delete it here and reload the media file"));
    // Report mode provides the columns that fill_file_settings_list adds. Without wxLC_SINGLE_SEL
    // several rows can be selected, which is why the delete handler walks through a selection.
    settings_ =
        new wxListCtrl(box->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxSUNKEN_BORDER);
    box->Add(settings_, 1, wxEXPAND | wxALL, filecache_border_px);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(box, 1, wxEXPAND | wxALL, filecache_border_px);
    column->Add(new wxButton(page, delete_settings_id, wxGetTranslation("Delete selected settings")), 0,
                wxALIGN_CENTER_HORIZONTAL | wxALL, filecache_border_px);
    page->SetSizer(column);
    return page;
}

// Passes the default cache folder as the fallback for a folder that is not set. The tree, the path
// field and the folder dialog's start directory all take the folder from here.
wxString kvn_dialogfilecache::absolute_cache_folder() {
    return wxString::FromUTF8(config_.get_string(kvn_settings::abspath_section, kvn_settings::abspath_key(),
                                                 get_default_cache_folder().utf8_string()));
}

void kvn_dialogfilecache::fill_cache_tree() {
    // Remembers the folder the tree is built from. on_delete_cache_entries uses this copy, so it
    // still works on the listed folder if another one has been chosen since, as choosing does not
    // refill the tree.
    tree_root_ = absolute_cache_folder();
    tree_->DeleteAllItems();
    const wxTreeItemId root = tree_->AddRoot(tree_root_);
    const std::vector<kvn_cache_folder::folder_entry> entries =
        kvn_cache_folder(std::filesystem::path(tree_root_.utf8_string())).list();
    for (const kvn_cache_folder::folder_entry& entry : entries) {
        // The first entry stands for the root folder, so its files hang directly on the root node;
        // each other folder becomes a child of the root. The test compares addresses and therefore
        // needs entry to be a reference into entries, not a copy.
        const bool is_root = &entry == &entries.front();
        const wxTreeItemId node = is_root ? root : tree_->AppendItem(root, wxString::FromUTF8(entry.folder.string()));
        // The node text is the path later given to delete_path, so shortening it for display would
        // change what gets deleted.
        for (const std::filesystem::path& file : entry.files)
            tree_->AppendItem(node, wxString::FromUTF8(file.string()));
    }
    tree_->Expand(root);
}

void kvn_dialogfilecache::on_cache_mode_changed(wxCommandEvent& event) {
    // The mode is read from the control and not from the event, which lets on_choose_cache_folder
    // call this handler with an event that carries no selection.
    const int mode = mode_->GetSelection();
    path_->Enable(mode != no_cache);
    choose_->Enable(mode == absolute_cache);
    tree_->Enable(mode == absolute_cache);
    if (mode == relative_cache) {
        path_->SetValue(wxString::FromUTF8(config_.get(kvn_settings::filecache_relative)));
    } else if (mode == absolute_cache) {
        path_->SetValue(absolute_cache_folder());
    } else {
        path_->SetValue("");
    }
    event.Skip();
}

void kvn_dialogfilecache::on_choose_cache_folder(wxCommandEvent& event) {
    kvn_file_dialog_request request;
    request.folder = true;
    request.message = wxGetTranslation("Select a new cache directory");
    request.default_dir = absolute_cache_folder();
    request.window_name = "wxDirCtrl";
    const kvn_file_dialog_answer answer = dialogs_.show_file_dialog(GetParent(), request);
    if (answer.confirmed && !answer.path.empty()) {
        wxString folder = answer.path;
        // The stored folder ends in a path separator; one is added only if the answer lacks it.
        if (!folder.EndsWith(wxFileName::GetPathSeparator())) folder += wxFileName::GetPathSeparator();
        config_.set_string(kvn_settings::abspath_section, kvn_settings::abspath_key(), folder.utf8_string());
        // Runs the mode handler directly to refresh the page. It reads the folder back from
        // config_, so the new value has to be stored before this call, and it shows that folder
        // only while the absolute mode is selected.
        wxCommandEvent changed(wxEVT_RADIOBOX, mode_id);
        on_cache_mode_changed(changed);
    }
    event.Skip();
}

void kvn_dialogfilecache::on_delete_cache_entries(wxCommandEvent& event) {
    const kvn_cache_folder folder(std::filesystem::path(tree_root_.utf8_string()));
    // A node goes with its folder's node: the selection is read anew after
    // each deletion.
    for (;;) {
        // Deleting a folder node also removes its file nodes. If both were selected, an array read
        // once before the loop would still hold the id of a file node that no longer exists.
        wxArrayTreeItemIds selected;
        if (tree_->GetSelections(selected) == 0) break;
        const wxTreeItemId node = selected[0];
        folder.delete_path(std::filesystem::path(tree_->GetItemText(node).utf8_string()));
        // The node has to leave the tree in every pass, or it would stay selected and be picked
        // again. Its text is needed for delete_path, so it goes last.
        tree_->Delete(node);
    }
    event.Skip();
}

void kvn_dialogfilecache::on_delete_file_settings(wxCommandEvent& event) {
    {
        // No media may open between the cache's answer and the removal of
        // its settings.
        std::unique_lock<std::recursive_mutex> hold;
        // Without a media cache, hold owns no mutex and its destructor does nothing. The enclosing
        // block ends the lock before the list is filled again.
        if (media_cache_) hold = std::unique_lock<std::recursive_mutex>(media_cache_->get_cache_lock());
        // Starts at -1 to find the first selected row and continues behind the current one until
        // -1 comes back. No row is removed inside the loop, so the row numbers stay valid; the
        // list is rebuilt afterwards.
        for (long row = settings_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
             row = settings_->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
            const wxString file = settings_->GetItemText(row, 0);
            // Without a cache the settings are removed unasked. With one, a refusal keeps this
            // file's settings, shows a message and goes on to the next selected row.
            if (!media_cache_ || media_cache_->delete_media_if_not_used_by_clips(file)) {
                config_.remove_section(kvn_settings::media_file_settings_section(file.utf8_string()));
            } else {
                kvn_messagebox(dialogs_, config_, nullptr,
                               wxGetTranslation("Cannot delete entry while media is in use (running/preload)"),
                               wxGetTranslation("Cannot delete"), wxOK)
                    .ShowModal();
            }
        }
    }
    fill_file_settings_list();
    event.Skip();
}

void kvn_dialogfilecache::fill_file_settings_list() {
    // ClearAll drops the columns together with the rows, so both columns must be added again on
    // each fill.
    settings_->ClearAll();
    settings_->AppendColumn(wxGetTranslation("Filename"));
    settings_->AppendColumn(wxGetTranslation("Codec"));
    config_.save();
    // The entries belong to this copy and are valid only while section lives. If there is no such
    // section the pointer is null, the loop does not start and the list stays empty.
    const std::unique_ptr<TiXmlElement> section = config_.get_section_copy(kvn_settings::media_file_settings_root);
    long row = 0;
    for (const TiXmlElement* entry = section ? section->FirstChildElement() : nullptr; entry;
         entry = entry->NextSiblingElement(), ++row) {
        const char* file = entry->Attribute(std::string(kvn_settings::media_file_filename_key).c_str());
        const char* codec = entry->Attribute(std::string(kvn_settings::media_file_codec.key).c_str());
        // A missing attribute comes back as a null pointer and is shown as empty text. The file
        // name must stay exactly as stored, since on_delete_file_settings derives the section to
        // remove from it.
        settings_->InsertItem(row, wxString::FromUTF8(file ? file : ""));
        settings_->SetItem(row, 1, wxString::FromUTF8(codec ? codec : ""));
    }
    settings_->SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
    settings_->SetColumnWidth(1, wxLIST_AUTOSIZE_USEHEADER);
}
