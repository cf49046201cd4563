/*
 * Starts the program: sets up locale and image handlers, then builds the main frame over the
 * library objects this class holds as members.
 */
#include "kvn_edid_app.h"

#include <wx/image.h>

#include "foundation/desktop/kvn_folder_explorer.h"
#include "kvn_edframe.h"
#include "platform/kvn_user_folders.h"

bool kvn_edid_app::OnInit() {
    locale_.Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
    locale_.AddCatalog("kvn_edid_mgr_app", wxLANGUAGE_ENGLISH_US, "UTF-8");
    wxInitAllImageHandlers();
    kvn_edframe_services services{adl_, display_config_, dialogs_,
                                  kvn_user_folders::data_home() / GetAppName().utf8_string(),
                                  [](const wxString& folder) { return open_folder_in_explorer(folder); }};
    // Not deleted here: wxWidgets frees a top-level window through its Destroy().
    auto* frame = new kvn_edframe(std::move(services));
    SetTopWindow(frame);
    // Without a display library the frame has told the user and closed.
    if (frame->has_hardware()) frame->Show();
    // True lets the event loop start, even when the frame stays hidden.
    return true;
}
