/*
 * Runs the EDID manager's main window: a tree of scanned connectors, a list of saved EDID files
 * and a list of saved display layouts. A scan's items move into the tree, which owns them from
 * then on, and the handlers reach them again through item_data(). An EDID comes either from the
 * connector held in source_item_ or from the selected file, and goes to the connectors selected in
 * the tree. Actions that change the hardware end by rebuilding the tree, which invalidates every
 * earlier tree id and item pointer.
 */
#include "kvn_edframe.h"

#include <cstdio>
#include <optional>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "foundation/desktop/kvn_modal_dialogs.h"
#include "kvn_display_config_file.h"
#include "kvn_edid_adl_calls.h"
#include "kvn_edid_file.h"
#include "kvn_edid_file_names.h"
#include "kvn_edid_item.h"
#include "kvn_edid_item_text.h"
#include "kvn_edid_tree_images.h"
#include "platform/display/kvn_adl_library.h"
#include "platform/display/kvn_display_config_api.h"
#include "platform/kvn_user_folders.h"

// clang-format off
wxBEGIN_EVENT_TABLE(kvn_edframe, wxFrame)
    EVT_MENU(kvn_edid_id_exit, kvn_edframe::OnExit)
    EVT_MENU(kvn_edid_id_rescan, kvn_edframe::OnRescan)
    EVT_MENU(kvn_edid_id_reset_all_menu, kvn_edframe::OnResetAllEdid)
    EVT_TREE_SEL_CHANGED(kvn_edid_id_tree, kvn_edframe::OnTreeSelChanged)
    EVT_TREE_SEL_CHANGING(kvn_edid_id_tree, kvn_edframe::OnTreeSelChanging)
    EVT_TREE_ITEM_RIGHT_CLICK(kvn_edid_id_tree, kvn_edframe::OnTreeItemRightClick)
    EVT_LISTBOX(kvn_edid_id_edid_list, kvn_edframe::OnEdidListSelect)
    EVT_BUTTON(kvn_edid_id_delete_edid, kvn_edframe::OnDeleteEdid)
    EVT_BUTTON(kvn_edid_id_show_folder, kvn_edframe::OnShowEdidFolder)
    EVT_BUTTON(kvn_edid_id_reset_all, kvn_edframe::OnResetAllEdid)
    EVT_BUTTON(kvn_edid_id_apply_source, kvn_edframe::OnApplySourceEdid)
    EVT_CHECKBOX(kvn_edid_id_persistence, kvn_edframe::OnGlobalEdidPersistence)
    EVT_LISTBOX(kvn_edid_id_display_list, kvn_edframe::OnDisplayListSelect)
    EVT_BUTTON(kvn_edid_id_delete_display, kvn_edframe::OnDeleteDisplayConfig)
    EVT_BUTTON(kvn_edid_id_save_display, kvn_edframe::OnSaveDisplayConfig)
    EVT_BUTTON(kvn_edid_id_apply_display, kvn_edframe::OnApplyDisplayConfig)
    EVT_MENU(kvn_edid_id_toggle_source, kvn_edframe::OnToggleEdidSource)
    EVT_MENU(kvn_edid_id_add_edid, kvn_edframe::OnAddEdidToList)
    EVT_MENU(kvn_edid_id_reset_edid, kvn_edframe::OnResetEdid)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

wxString with_error_code(const wxString& text, long code) {
    return text + "\r\nErrorCode: " + wxString::Format("%ld", code);
}

std::filesystem::path edframe_path(const wxString& text) { return std::filesystem::path(std::string(text.mb_str())); }

}  // namespace

// Controls must exist before do_layout() places them and before the display list is filled.
// Display layouts depend only on the display-configuration functions and are set up before the
// EDID hardware is looked for, so either part can be absent without the other.
kvn_edframe::kvn_edframe(kvn_edframe_services services)
    : wxFrame(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame"),
      services_(std::move(services)) {
    create_menus();
    create_controls();
    SetTitle(_("Kovanta Tessaro EDID Manager"));
    SetSize(wxSize(1024, 838));
    const int widths[] = {-1};
    SetStatusWidths(1, widths);
    do_layout();
    if (LoadDisplayConfigApi(services_.display_config)) {
        refresh_display_list();
    } else {
        save_display_->Disable();
        display_list_->Disable();
    }
    // The result is null when no hardware can emulate EDID; the handlers that use hardware_ test
    // it for that reason.
    hardware_ = create_edid_mgr_hardware(services_.adl);
    if (hardware_) {
        start_with_hardware();
        return;
    }
    services_.dialogs.show_message_box(
        nullptr, "This system cannot emulate EDID.\nYou need a EDID-Emulation capable hardware like AMD Fire Pro.",
        "Hardware", wxOK | wxICON_INFORMATION, wxDefaultPosition);
    // Close() leads to a deferred destruction of a top-level window, so the object is still whole
    // when the constructor returns.
    Close();
}

kvn_edframe::~kvn_edframe() = default;

void kvn_edframe::create_menus() {
    auto* menu_bar = new wxMenuBar();
    auto* file = new wxMenu();
    file->Append(kvn_edid_id_exit, _("Exit"));
    menu_bar->Append(file, _("File"));
    auto* edid = new wxMenu();
    edid->Append(kvn_edid_id_rescan, _("Re-Scan System"));
    // This entry and the reset_all_ button have different ids, but the event table sends both to
    // OnResetAllEdid.
    edid->Append(kvn_edid_id_reset_all_menu, _("Reset EDID on all Connectors"));
    menu_bar->Append(edid, _("EDID"));
    SetMenuBar(menu_bar);
    CreateStatusBar(1, wxSTB_DEFAULT_STYLE, 0, "status_line");
}

void kvn_edframe::create_controls() {
    // The controls are children of the frame, which deletes them, so the members are plain
    // pointers. Multiple selection lets one EDID be applied to several connectors at once.
    tree_ = new wxTreeCtrl(this, kvn_edid_id_tree, wxDefaultPosition, wxDefaultSize,
                           wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_MULTIPLE | wxSUNKEN_BORDER, wxDefaultValidator,
                           "treeCtrl");
    text_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "text");
    edid_list_ = new wxListBox(this, kvn_edid_id_edid_list, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE,
                               wxDefaultValidator, "listBox");
    auto button = [this](int id, const wxString& label) {
        return new wxButton(this, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    };
    delete_edid_ = button(kvn_edid_id_delete_edid, _("Delete EDID from list"));
    show_folder_ = button(kvn_edid_id_show_folder, _("Show EDID folder"));
    reset_all_ = button(kvn_edid_id_reset_all, _("Reset EDID on all Connectors"));
    apply_source_ = button(kvn_edid_id_apply_source, _("Apply Source EDID to all selected Connectors"));
    persistence_ = new wxCheckBox(this, kvn_edid_id_persistence, _("Global EDID Persistence"), wxDefaultPosition,
                                  wxDefaultSize, wxCHK_2STATE, wxDefaultValidator, "check");
    display_list_ = new wxListBox(this, kvn_edid_id_display_list, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                  wxLB_SINGLE, wxDefaultValidator, "listBox");
    delete_display_ = button(kvn_edid_id_delete_display, _("Delete Display configuration from list"));
    save_display_ = button(kvn_edid_id_save_display, _("Save Display configuration as"));
    apply_display_ = button(kvn_edid_id_apply_display, _("Apply Display configuration"));
}

// Splits the width 4 to 2 between the columns: of 900 pixels the left one gets 600. The same ratio
// divides the left column between tree and text. On the right the buttons keep their own height
// and the two lists share what remains equally.
void kvn_edframe::do_layout() {
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(tree_, 4, wxEXPAND);
    left->Add(text_, 2, wxEXPAND);
    columns->Add(left, 4, wxEXPAND);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(edid_list_, 1, wxEXPAND);
    for (wxWindow* control : {static_cast<wxWindow*>(delete_edid_), static_cast<wxWindow*>(show_folder_),
                              static_cast<wxWindow*>(reset_all_), static_cast<wxWindow*>(apply_source_),
                              static_cast<wxWindow*>(persistence_)})
        right->Add(control, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    right->Add(display_list_, 1, wxEXPAND);
    for (wxWindow* control : {delete_display_, save_display_, apply_display_})
        right->Add(control, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    columns->Add(right, 2, wxEXPAND);
    SetSizer(columns);
    Layout();
}

void kvn_edframe::start_with_hardware() {
    wxBusyCursor busy;
    // AssignImageList hands the images over to the tree, which deletes them.
    tree_->AssignImageList(make_edid_tree_images());
    refresh_edid_list();
    SetMinSize(wxSize(1024, 800));
    int current = 1;
    int default_value = 1;
    // The call returns 0 on success and fills current, where 1 means persistence is on. On failure
    // the box is shown cleared. SetValue sends no check box event, so neither branch runs
    // OnGlobalEdidPersistence and writes the setting back.
    if (const int result = services_.adl.global_edid_persistence_get(current, default_value); result != 0) {
        error(with_error_code("Can't get global edid persistence.", result));
        persistence_->SetValue(false);
    } else {
        persistence_->SetValue(current == 1);
    }
    rebuild_connector_tree();
    SetStatusText(wxString::FromUTF8(hardware_->probe()), 0);
}

// Returns null for an invalid id and for an item without data, such as the root. The cast holds
// because add_scan_nodes is where items get their data, and it attaches only kvn_edid_item
// objects. The tree keeps ownership, so the pointer lasts until the item is deleted.
kvn_edid_item* kvn_edframe::item_data(const wxTreeItemId& item) const {
    if (!item.IsOk()) return nullptr;
    return static_cast<kvn_edid_item*>(tree_->GetItemData(item));
}

kvn_edid_item* kvn_edframe::get_event_item(wxTreeEvent& event) { return item_data(event.GetItem()); }

// Being the source outranks the item's type. A connector shows the emulated image as soon as its
// emulation mode is anything but 0. An unknown type is reported in a message box and then drawn as
// a GPU, so the caller still gets a usable index.
int kvn_edframe::get_item_image(const kvn_edid_item& item, bool is_source) {
    if (is_source) return kvn_edid_image_source;
    switch (item.edid_type) {
        case kvn_edid_type_gpu: return kvn_edid_image_gpu;
        case kvn_edid_type_mst: return kvn_edid_image_mst;
        case kvn_edid_type_connector:
            return item.connection_state.emulation_mode != 0 ? kvn_edid_image_emulated : kvn_edid_image_connector;
        default:
            services_.dialogs.show_message_box(nullptr, "unknown item->edid_type?", "Message", wxOK | wxCENTRE,
                                               wxDefaultPosition);
            return kvn_edid_image_gpu;
    }
}

void kvn_edframe::request(const wxString& text) {
    services_.dialogs.show_message_box(nullptr, text, "Message", wxOK | wxCENTRE | wxICON_INFORMATION,
                                       wxDefaultPosition);
}

void kvn_edframe::error(const wxString& text) {
    std::fprintf(stderr, "KVN_EDID_MGR: %s\n", static_cast<const char*>(text.utf8_str()));
    services_.dialogs.show_message_box(nullptr, text, "Error", wxOK | wxICON_ERROR, wxDefaultPosition);
}

// Joins the parts as given: folder "/d", name "a" and extension "edid" make "/d/a.edid". The name
// is not checked here, so handlers that take a typed name run is_plain_file_name before writing to
// the path.
wxString kvn_edframe::path_of(const wxString& name, const wxString& extension) const {
    return wxString(services_.data_folder.string()) + "/" + name + "." + extension;
}

// Returns false on cancel and leaves name untouched. An empty answer still counts as an answer.
bool kvn_edframe::ask_file_name(const wxString& prompt, const wxString& proposed, wxString& name) {
    const wxString text = wxGetTranslation(prompt);
    const std::optional<wxString> answer =
        services_.dialogs.show_text_entry(this, text, text, proposed, wxOK | wxCANCEL | wxCENTRE);
    if (!answer) return false;
    name = *answer;
    return true;
}

// Rebuilds a list from the files in the data folder. Clearing drops the selection, so the button
// that needs one is disabled first and stays so until a row is chosen. If the folder cannot be
// created or opened, the list stays empty.
void kvn_edframe::refresh_file_list(wxListBox& list, const wxString& pattern, wxButton& dependent) {
    list.Clear();
    dependent.Disable();
    if (!kvn_user_folders::create_private(services_.data_folder)) {
        std::fprintf(stderr, "KVN_EDID_MGR: can't create the data folder %s\n", services_.data_folder.c_str());
        return;
    }
    wxDir dir(wxString(services_.data_folder.string()));
    if (!dir.IsOpened()) return;
    wxString file;
    // Rows show the name without its last extension, so "Desk.v2.edid" appears as "Desk.v2";
    // path_of adds the extension again when the row is used.
    for (bool found = dir.GetFirst(&file, pattern, wxDIR_FILES); found; found = dir.GetNext(&file))
        list.Append(wxFileName(file).GetName());
    list.SetSelection(wxNOT_FOUND);
}

void kvn_edframe::refresh_edid_list() { refresh_file_list(*edid_list_, "*.edid", *apply_source_); }

void kvn_edframe::refresh_display_list() { refresh_file_list(*display_list_, "*.display", *apply_display_); }

// Scans again and builds the tree from nothing, which also drops the chosen source and the
// selected targets. Without hardware only the root appears.
void kvn_edframe::rebuild_connector_tree() {
    // The id would outlive its item, so it is cleared before the items go.
    source_item_ = wxTreeItemId();
    tree_->DeleteAllItems();
    const wxTreeItemId root = tree_->AddRoot("Tessaro", kvn_edid_image_root);
    // Choosing a connector as source disables this list; with no source left it has to be usable
    // again.
    edid_list_->Enable();
    refresh_edid_list();
    if (hardware_) {
        kvn_edid_scan_result result = hardware_->scan();
        add_scan_nodes(result, root);
    }
    tree_->ExpandAll();
}

// Adds the nodes depth first and empties the scan result as it goes: release() passes each item to
// the tree, leaving a null pointer in the node. Image and label are therefore read from the item
// before that, and the nodes must not be used for their items afterwards.
void kvn_edframe::add_scan_nodes(kvn_edid_scan_result& nodes, const wxTreeItemId& parent) {
    for (kvn_edid_scan_node& node : nodes) {
        const int image = get_item_image(*node.item, false);
        const wxString label = wxString::FromUTF8(node.item->name);
        const wxTreeItemId added = tree_->AppendItem(parent, label, image, -1, node.item.release());
        add_scan_nodes(node.children, added);
    }
}

// Lets the user select only connectors that can be targets. GPU and MST items are vetoed, and so
// is the connector serving as source, since it would be a target of its own EDID. An item without
// data, such as the root, is let through.
void kvn_edframe::OnTreeSelChanging(wxTreeEvent& event) {
    // The tree asks again for the unselection below: that one goes ahead.
    if (unselecting_) return;
    const wxTreeItemId item = event.GetItem();
    const kvn_edid_item* data = item_data(item);
    if (!data) return;
    if (data->edid_type == kvn_edid_type_connector && item != source_item_) return;
    // Unselecting can raise this same event again, so the flag is set just around the call.
    unselecting_ = true;
    if (tree_->IsSelected(item)) tree_->UnselectItem(item);
    unselecting_ = false;
    text_->Clear();
    event.Veto();
}

void kvn_edframe::OnTreeSelChanged(wxTreeEvent& event) {
    const kvn_edid_item* data = get_event_item(event);
    if (!data) return;
    text_->SetValue(wxString::FromUTF8(edid_item_description(*data)));
}

// Returns null, meaning no menu, for anything but a connector. Using or saving an EDID is offered
// only when the connector has EDID bytes; resetting is offered either way.
std::unique_ptr<wxMenu> kvn_edframe::make_context_menu(const wxTreeItemId& item) {
    const kvn_edid_item* data = item_data(item);
    if (!data || data->edid_type != kvn_edid_type_connector) return nullptr;
    auto menu = std::make_unique<wxMenu>();
    if (data->connection_data.edid_size > 0) {
        menu->Append(kvn_edid_id_toggle_source,
                     item == source_item_ ? "Deselect as EDID source" : "Use as EDID source for other connectors");
        menu->AppendSeparator();
        menu->Append(kvn_edid_id_add_edid, "Add EDID to EDID list");
        menu->AppendSeparator();
    }
    menu->Append(kvn_edid_id_reset_edid, "Reset EDID");
    return menu;
}

void kvn_edframe::show_context_menu(wxMenu& menu) { PopupMenu(&menu); }

// context_item_ tells the menu's handlers which item was clicked and is set only while the menu is
// up. PopupMenu returns once the menu is dismissed and the chosen command handled, so the id can
// be cleared after it. Clearing also matters because a reset rebuilds the tree and leaves the id
// pointing at a deleted item.
void kvn_edframe::OnTreeItemRightClick(wxTreeEvent& event) {
    std::unique_ptr<wxMenu> menu = make_context_menu(event.GetItem());
    if (!menu) return;
    context_item_ = event.GetItem();
    show_context_menu(*menu);
    menu.reset();
    context_item_ = wxTreeItemId();
}

// Makes the clicked connector the source, or ends that role if it already has it. The previous
// source gets its normal image back first, which covers a switch from one connector to another:
// going from A to B redraws A, then marks B.
void kvn_edframe::OnToggleEdidSource(wxCommandEvent&) {
    if (source_item_.IsOk()) tree_->SetItemImage(source_item_, get_item_image(*item_data(source_item_), false));
    if (!context_item_.IsOk()) return;
    tree_->UnselectItem(context_item_);
    if (context_item_ == source_item_) {
        // With no connector as source, the file list becomes the way to pick an EDID, and the
        // apply button waits for a row.
        edid_list_->Enable();
        apply_source_->Disable();
        source_item_ = wxTreeItemId();
        tree_->SetItemImage(context_item_, get_item_image(*item_data(context_item_), false));
        return;
    }
    tree_->SetItemImage(context_item_, kvn_edid_image_source);
    source_item_ = context_item_;
    // A connector and a file cannot both be the source, so the list is disabled and its row
    // dropped.
    edid_list_->Disable();
    edid_list_->SetSelection(wxNOT_FOUND);
    // The source must not stay among the selected targets, which OnApplySourceEdid takes straight
    // from the tree's selection.
    tree_->UnselectItem(source_item_);
    apply_source_->Enable();
}

void kvn_edframe::OnEdidListSelect(wxCommandEvent&) {
    apply_source_->Enable(edid_list_->GetSelection() != wxNOT_FOUND);
}

void kvn_edframe::OnDisplayListSelect(wxCommandEvent&) {
    apply_display_->Enable(display_list_->GetSelection() != wxNOT_FOUND);
}

void kvn_edframe::OnExit(wxCommandEvent&) { Close(); }

void kvn_edframe::OnRescan(wxCommandEvent&) { rebuild_connector_tree(); }

namespace {

// Goes into the children of every node, whatever its type, so connectors below an MST node are
// reset as well.
void reset_connectors(kvn_edid_mgr_hardware& hardware, const kvn_edid_scan_result& nodes) {
    for (const kvn_edid_scan_node& node : nodes) {
        if (node.item->edid_type == kvn_edid_type_connector) hardware.reset_edid(*node.item);
        reset_connectors(hardware, node.children);
    }
}

}  // namespace

// Works on a fresh scan rather than the tree's items, so all connectors found now are reset, not
// just those displayed. The scan result owns its items and frees them on return.
void kvn_edframe::OnResetAllEdid(wxCommandEvent&) {
    if (!hardware_) return;
    const kvn_edid_scan_result result = hardware_->scan();
    reset_connectors(*hardware_, result);
    rebuild_connector_tree();
}

// Applies one EDID to all selected items. A source connector takes precedence over a file row;
// with neither, the user is asked to choose and nothing changes.
void kvn_edframe::OnApplySourceEdid(wxCommandEvent&) {
    const int row = edid_list_->GetSelection();
    wxArrayTreeItemIds selected;
    tree_->GetSelections(selected);
    // These pointers belong to the tree and are valid only until it is rebuilt at the end.
    std::vector<kvn_edid_item*> targets;
    for (const wxTreeItemId id : selected)
        if (kvn_edid_item* data = item_data(id)) targets.push_back(data);
    if (selected.empty()) {
        request("Please select EDID targets first");
        return;
    }
    if (source_item_.IsOk()) {
        if (hardware_)
            hardware_->apply_edid_to_items(*item_data(source_item_),
                                           std::vector<const kvn_edid_item*>(targets.begin(), targets.end()));
    } else if (row == wxNOT_FOUND) {
        request("Please select an EDID source first");
        return;
    } else {
        const wxString path = path_of(edid_list_->GetString(static_cast<unsigned>(row)), "edid");
        const wxScopedCharBuffer narrow = path.mb_str();
        // A path that cannot be converted to narrow characters gives an empty file name, as a
        // string must not be built from a null pointer.
        const std::string file = narrow.data() ? std::string(narrow.data(), narrow.length()) : std::string();
        for (kvn_edid_item* target : targets) {
            // The file's EDID is read into the target's own connection data, which is then sent to
            // that target's adapter and port. A failed read skips this target only: with three
            // selected, the other two are still tried.
            if (!ReadEdidFile(target->connection_data, file)) {
                error("Can't load edid from selected File.");
                continue;
            }
            ApplyConnectionData(services_.adl, target->connection_data, target->adapter_index, target->device_port);
        }
    }
    rebuild_connector_tree();
    request("If you don't see any changes,\nplease log off and on.\nDO NOT RESTART!");
}

// Saves the clicked connector's EDID under a typed name; cancelling ends without a message.
void kvn_edframe::OnAddEdidToList(wxCommandEvent&) {
    const kvn_edid_item* data = item_data(context_item_);
    if (!data) return;
    wxString name;
    if (!ask_file_name("Insert name for EDID", wxString::FromUTF8(edid_proposed_name(*data)), name)) return;
    const wxString path = path_of(name, "edid");
    const wxScopedCharBuffer narrow = path.mb_str();
    const std::string file = narrow.data() ? std::string(narrow.data(), narrow.length()) : std::string();
    // The name is tested first, so a rejected one never reaches WriteEdidFile. Both failures share
    // the message below.
    if (is_plain_file_name(services_.data_folder, name) && WriteEdidFile(data->connection_data, file)) {
        refresh_edid_list();
        return;
    }
    error("Can't save edid to selected File.\nDon't use symbols in filenames.");
}

// Relies on context_item_, so it finds an item only while the context menu's command is being
// handled. The rebuild comes last because it deletes the item data points to.
void kvn_edframe::OnResetEdid(wxCommandEvent&) {
    const kvn_edid_item* data = item_data(context_item_);
    if (!data) {
        request("Please select an EDID item first");
        return;
    }
    if (hardware_) hardware_->reset_edid(*data);
    rebuild_connector_tree();
}

void kvn_edframe::OnDeleteEdid(wxCommandEvent&) {
    const int row = edid_list_->GetSelection();
    if (row == wxNOT_FOUND) {
        request("Please select an EDID item first");
        return;
    }
    wxRemoveFile(path_of(edid_list_->GetString(static_cast<unsigned>(row)), "edid"));
    // The rows are read from the folder again, so the list shows what is really there, whether or
    // not the removal succeeded.
    refresh_edid_list();
}

void kvn_edframe::OnShowEdidFolder(wxCommandEvent&) {
    // The callback is optional; without one the button does nothing.
    if (services_.open_folder) services_.open_folder(wxString(services_.data_folder.string()));
}

// A result of 0 passes silently. A 2 means the setting was changed but needs a mode change to take
// effect, so it gets its own text; other values are reported as failures with their code.
void kvn_edframe::OnGlobalEdidPersistence(wxCommandEvent&) {
    const int result = services_.adl.global_edid_persistence_set(persistence_->GetValue() ? 1 : 0);
    if (result == 0) return;
    if (result == 2)
        error("Global edid persistence changed, but need mode change.");
    else
        error(with_error_code("Can't change global edid persistence.", result));
}

void kvn_edframe::OnDeleteDisplayConfig(wxCommandEvent&) {
    const int row = display_list_->GetSelection();
    if (row == wxNOT_FOUND) {
        request("Please select an Display item first");
        return;
    }
    wxRemoveFile(path_of(display_list_->GetString(static_cast<unsigned>(row)), "display"));
    refresh_display_list();
}

void kvn_edframe::OnSaveDisplayConfig(wxCommandEvent&) {
    // The proposal is numbered by the rows now listed: with three saved layouts it is "Display
    // Configuration 3".
    const wxString proposed = wxString::Format("Display Configuration %u", display_list_->GetCount());
    wxString name;
    if (!ask_file_name("Insert name for Display Configuration", proposed, name)) return;
    // A rejected name takes the value -1, the same as a file that cannot be written, so both lead
    // to one message and no query is made. Other nonzero values are the query's error codes.
    const long result = is_plain_file_name(services_.data_folder, name)
                            ? SaveDisplayConfigFile(services_.display_config, edframe_path(path_of(name, "display")))
                            : -1;
    if (result == 0)
        refresh_display_list();
    else if (result == -1)
        error("Can't save display config to selected File.\nDon't use symbols in filenames.");
    else
        error(with_error_code("Can't query current display config.", result));
}

// Reads the file again on each use, so the layout applied is the one on disk at that moment. -1
// stands for a file that cannot be opened, read or decoded; other nonzero results come from
// querying or setting the displays and are shown as codes.
void kvn_edframe::OnApplyDisplayConfig(wxCommandEvent&) {
    const int row = display_list_->GetSelection();
    if (row == wxNOT_FOUND) {
        request("Please select a display config first");
        return;
    }
    const wxString path = path_of(display_list_->GetString(static_cast<unsigned>(row)), "display");
    const long result = ApplyDisplayConfigFile(services_.display_config, edframe_path(path));
    if (result == 0) return;
    if (result == -1)
        error("Can't load display config from selected File.");
    else
        error(with_error_code("Can't set display config.", result));
}
