/*
 * Checks the chosen calibration folder when the page is left and keeps what the next page and the
 * composing step need: the projector count and the tile size. The folder itself is not stored but
 * read from the text field whenever it is asked for.
 */
#include "keystone/domeprojection/kvn_keystone2DomeProFolderPage.h"

#include <optional>
#include <utility>

#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "foundation/desktop/kvn_modal_dialogs.h"
#include "keystone/domeprojection/kvn_domeprojection_maps.h"

kvn_keystone2DomeProFolderPage::kvn_keystone2DomeProFolderPage(wxWizard* parent, kvn_modal_dialogs& dialogs,
                                                               kvn_config& config)
    : wxFolderPage(parent, "Select a folder for domeprojection files\n", config), dialogs_(dialogs) {}

std::filesystem::path kvn_keystone2DomeProFolderPage::chosen_folder() const {
    return std::filesystem::path(get_text_field()->GetValue().utf8_string());
}

bool kvn_keystone2DomeProFolderPage::TransferDataFromWindow() {
    if (!wxFolderPage::TransferDataFromWindow()) return false;
    const std::filesystem::path folder = chosen_folder();
    const int count = kvn_domeprojection_maps::count_warp_maps(folder);
    if (count == 0) {
        dialogs_.show_message_box(this, "No warpmaps found", "Export erroneous", wxOK, wxDefaultPosition);
        return false;
    }
    // Asked only after the count, so the operator can tell a folder without warp maps from one
    // whose first map cannot be read.
    const std::optional<std::pair<int, int>> size = kvn_domeprojection_maps::tile_size(folder);
    if (!size) {
        dialogs_.show_message_box(this, "Cannot open warpmap", "Export erroneous", wxOK, wxDefaultPosition);
        return false;
    }
    // Written together after the last check, so a refused folder leaves the earlier values as they
    // were.
    projector_count = count;
    tile_width = size->first;
    tile_height = size->second;
    return true;
}
