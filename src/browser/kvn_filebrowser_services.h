// kvn_filebrowser_services: what the file browser panel needs of the rest of
// the program: the drop services, loading a show and opening a folder in the
// desktop's file manager. The composition implements it when it makes the
// panel.
//
// Threads: every member is called on the GUI thread, inside the panel's
// drawing. None is optional.
#pragma once
#include <string>

#include "browser/kvn_filebrowser_drop_services.h"

class kvn_filebrowser_services : public kvn_filebrowser_drop_services {
public:
    // Hands the panel's drop of paths to the target; the panel does this
    // itself, so the composition's part is empty.
    void hand_paths(const std::set<std::string>&) override {}
    // Loads the show file (a double click on a "*.kvn" entry).
    virtual void load_show(const std::string& path) = 0;
    // Opens the folder in the desktop's file manager.
    virtual void open_folder(const std::string& path) = 0;
};
