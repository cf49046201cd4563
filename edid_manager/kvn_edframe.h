// The EDID manager's main frame: the connector tree with its information
// panel on the left, the saved EDIDs and display layouts with their
// commands on the right. Every failure is told in a modal message box.
//
// GUI thread only.
#pragma once
#include <memory>

#include <wx/frame.h>
#include <wx/treectrl.h>

#include "kvn_edframe_services.h"
#include "kvn_edid_mgr_hardware.h"

// Code that destroys the pointer from make_context_menu() needs the full wxMenu type, so it must
// include wx/menu.h itself.
class wxButton;
class wxCheckBox;
class wxListBox;
class wxMenu;
class wxTextCtrl;
class kvn_edid_item;

// Unscoped, so the values pass directly as the int ids wxWidgets takes. They lie above the
// toolkit's own range, which ends at wxID_HIGHEST (5999). Events are routed by id, so a new value
// must differ from the ones here.
enum {
    kvn_edid_id_exit = 7002,
    kvn_edid_id_rescan = 7003,
    kvn_edid_id_reset_all_menu = 7004,
    kvn_edid_id_tree = 7009,
    kvn_edid_id_edid_list = 7012,
    kvn_edid_id_delete_edid = 7015,
    kvn_edid_id_show_folder = 7018,
    kvn_edid_id_reset_all = 7021,
    kvn_edid_id_apply_source = 7024,
    kvn_edid_id_persistence = 7027,
    kvn_edid_id_display_list = 7030,
    kvn_edid_id_delete_display = 7033,
    kvn_edid_id_save_display = 7036,
    kvn_edid_id_apply_display = 7039,
    kvn_edid_id_toggle_source = 7999,
    kvn_edid_id_add_edid = 8001,
    kvn_edid_id_reset_edid = 8002,
};

class kvn_edframe : public wxFrame {
public:
    explicit kvn_edframe(kvn_edframe_services services);
    ~kvn_edframe() override;

    // The pointer is borrowed: the tree control deletes an item's data together with the item, so
    // it must not be kept across a rebuild of the tree.
    virtual kvn_edid_item* get_event_item(wxTreeEvent& event);
    // The list from make_edid_tree_images() has the indices 0 to 5: root, GPU, hub, connector,
    // emulated, source. A result used with that list has to stay in this range.
    virtual int get_item_image(const kvn_edid_item& item, bool is_source);
    // An event table stores pointers to member functions, and a call through such a pointer is
    // still virtual. An override in a derived class therefore takes effect without a table entry
    // of its own.
    virtual void OnExit(wxCommandEvent& event);
    virtual void OnApplySourceEdid(wxCommandEvent& event);
    virtual void OnDeleteEdid(wxCommandEvent& event);
    virtual void OnShowEdidFolder(wxCommandEvent& event);
    virtual void OnGlobalEdidPersistence(wxCommandEvent& event);
    virtual void OnEdidListSelect(wxCommandEvent& event);
    virtual void OnDisplayListSelect(wxCommandEvent& event);
    virtual void OnDeleteDisplayConfig(wxCommandEvent& event);
    virtual void OnSaveDisplayConfig(wxCommandEvent& event);
    virtual void OnApplyDisplayConfig(wxCommandEvent& event);
    virtual void OnToggleEdidSource(wxCommandEvent& event);
    virtual void OnAddEdidToList(wxCommandEvent& event);
    virtual void OnResetEdid(wxCommandEvent& event);
    virtual void OnTreeSelChanged(wxTreeEvent& event);
    virtual void OnResetAllEdid(wxCommandEvent& event);
    virtual void OnRescan(wxCommandEvent& event);
    // wxWidgets sends the "changing" event before the selection moves and lets a handler veto it;
    // the "changed" event comes afterwards.
    virtual void OnTreeSelChanging(wxTreeEvent& event);
    virtual void OnTreeItemRightClick(wxTreeEvent& event);

    void do_layout();
    void refresh_edid_list();
    void refresh_display_list();
    void rebuild_connector_tree();

    // The context menu of a connector item, as OnTreeItemRightClick pops it
    // up; null for any other item.
    std::unique_ptr<wxMenu> make_context_menu(const wxTreeItemId& item);

    wxTreeCtrl* tree() const { return tree_; }
    wxTextCtrl* information() const { return text_; }
    wxListBox* edid_list() const { return edid_list_; }
    wxListBox* display_list() const { return display_list_; }
    wxButton* apply_source_button() const { return apply_source_; }
    wxButton* save_display_button() const { return save_display_; }
    wxButton* apply_display_button() const { return apply_display_; }
    wxCheckBox* persistence_check() const { return persistence_; }
    wxTreeItemId source_item() const { return source_item_; }
    // kvn_edid_app::OnInit() asks this straight after construction to decide whether to show the
    // frame, so the back-end has to be settled by the end of the constructor.
    bool has_hardware() const { return hardware_ != nullptr; }

protected:
    // Pops the menu up at the mouse and returns when it is closed; the
    // chosen command runs meanwhile.
    virtual void show_context_menu(wxMenu& menu);

private:
    void create_menus();
    void create_controls();
    void start_with_hardware();
    void refresh_file_list(wxListBox& list, const wxString& pattern, wxButton& dependent);
    // Takes the nodes by non-const reference because each item sits in a unique_ptr. The tree
    // control deletes the data it is given, so an item handed to it must be released from its
    // node, or it would be deleted twice.
    void add_scan_nodes(kvn_edid_scan_result& nodes, const wxTreeItemId& parent);
    void request(const wxString& text);
    void error(const wxString& text);
    wxString path_of(const wxString& name, const wxString& extension) const;
    bool ask_file_name(const wxString& prompt, const wxString& proposed, wxString& name);
    kvn_edid_item* item_data(const wxTreeItemId& item) const;

    // The reference members make this struct impossible to assign, so it has to be set in the
    // constructor's initialiser list.
    kvn_edframe_services services_;
    // Null stands for "no back-end"; create_edid_mgr_hardware() returns null when the library does
    // not load.
    std::unique_ptr<kvn_edid_mgr_hardware> hardware_;
    // Both ids are plain handles that do not notice when their tree item is deleted. They have to
    // be cleared or set anew whenever the tree is emptied; a default-constructed id answers false
    // to IsOk().
    wxTreeItemId context_item_;
    wxTreeItemId source_item_;
    bool unselecting_ = false;
    // The control pointers stay null until the controls are created. They are raw because a
    // wxWidgets parent window deletes its children.
    wxTreeCtrl* tree_ = nullptr;
    wxTextCtrl* text_ = nullptr;
    wxListBox* edid_list_ = nullptr;
    wxButton* delete_edid_ = nullptr;
    wxButton* show_folder_ = nullptr;
    wxButton* reset_all_ = nullptr;
    wxButton* apply_source_ = nullptr;
    wxCheckBox* persistence_ = nullptr;
    wxListBox* display_list_ = nullptr;
    wxButton* delete_display_ = nullptr;
    wxButton* save_display_ = nullptr;
    wxButton* apply_display_ = nullptr;

    // Kept last because the macro contains access specifiers of its own, which would apply to
    // members declared after it.
    wxDECLARE_EVENT_TABLE();
};
