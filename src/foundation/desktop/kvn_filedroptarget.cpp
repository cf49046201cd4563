/*
 * Stores the dropped names before notifying the owner, whose handler runs inside ProcessEvent and
 * would otherwise read the previous drop's names.
 */
#include "foundation/desktop/kvn_filedroptarget.h"

#include <wx/window.h>

wxDEFINE_EVENT(EVT_KVN_FILES_DROPPED, wxCommandEvent);

bool kvn_filedroptarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) {
    files_ = files;
    if (owner_) {
        wxCommandEvent dropped(EVT_KVN_FILES_DROPPED, wxID_ANY);
        dropped.SetEventObject(owner_);
        owner_->GetEventHandler()->ProcessEvent(dropped);
    }
    return true;
}
