// A drop target for files dragged from the desktop. It keeps the names of
// the last drop and, when it has an owner window, has the owner process an
// EVT_KVN_FILES_DROPPED command event (id -1) at once, inside the drop. The
// owner reads the names with get_files() while it handles the event.
//
// The window the target is set on owns it (the toolkit deletes it with the
// window); the owner window is not owned and must outlive the target.
// Threads: GUI thread.
#pragma once
#include <wx/dnd.h>
#include <wx/event.h>

// Raised by kvn_filedroptarget on its owner window; no payload.
wxDECLARE_EVENT(EVT_KVN_FILES_DROPPED, wxCommandEvent);

class kvn_filedroptarget : public wxFileDropTarget {
public:
    kvn_filedroptarget() = default;
    explicit kvn_filedroptarget(wxWindow* owner) : owner_(owner) {}
    explicit kvn_filedroptarget(const wxArrayString& files) : files_(files) {}

    // The toolkit's drop callback: keeps the names (full paths, in the order
    // delivered), notifies the owner and accepts the drop.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

    const wxArrayString& get_files() const { return files_; }

private:
    wxWindow* owner_ = nullptr;
    wxArrayString files_;
};
