// The file drop target of the main frame and the main canvas. While files
// are dragged over either window the process-wide drag-over flag is set
// (the GUI's platform layer reads it). A drop is handed on as
// kvn_decide_drop says: one show file to load_show, anything else to
// add_media with the drop point in GL orientation against the main canvas's
// height (kvn_shell::canvas_height). The drop itself is always declined
// (OnDropFiles returns false): the program takes the files over by name.
//
// The window the target is set on owns it (the toolkit deletes it with the
// window). Threads: GUI thread.
#pragma once
#include <functional>

#include <wx/dnd.h>

// True while files are dragged over a window with a kvn_droptarget.
bool kvn_is_file_drag_over();

class kvn_droptarget : public wxFileDropTarget {
public:
    using load_show_callback = std::function<void(const wxString& path)>;
    using add_media_callback = std::function<void(const wxArrayString& files, wxPoint gl_point)>;

    kvn_droptarget(load_show_callback load_show, add_media_callback add_media);

    // Set the drag-over flag; the suggested result is returned unchanged.
    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult suggested) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override;
    // Clears the drag-over flag.
    void OnLeave() override;
    // Hands the files on, clears the drag-over flag and returns false. An
    // exception on the way is logged as "S002:Drop File Error".
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    load_show_callback load_show_;
    add_media_callback add_media_;
};
