// The file browser in the application: the engine slot "file browser" (made
// when the main canvas's OpenGL starts, among the right-hand panels, and
// destroyed first at shut-down, before the settings are saved, so that it
// joins its worker and writes /filebrowser/), and the services the panel
// asks for: clips for dropped media on the Live Editor and the active
// track, the program's message box, loading a show and opening a folder.
//
// GUI thread only.
#pragma once
#include "browser/kvn_filebrowser_services.h"
#include "foundation/refs/kvn_wptr.h"

class kvn_composition;
class kvn_engine_objects;
class kvn_filebrowser;
class kvn_shell_layout_host;
class kvnApp;

class kvn_filebrowser_wiring : public kvn_filebrowser_services {
public:
    // The composition outlives this object.
    explicit kvn_filebrowser_wiring(kvn_composition& composition);
    ~kvn_filebrowser_wiring() override;
    kvn_filebrowser_wiring(const kvn_filebrowser_wiring&) = delete;
    kvn_filebrowser_wiring& operator=(const kvn_filebrowser_wiring&) = delete;

    void install(kvn_engine_objects& objects);
    void uninstall(kvn_engine_objects& objects);
    void attach_layout_host(kvn_shell_layout_host* host) { layout_host_ = host; }
    void attach_app(kvnApp* app) { app_ = app; }

    // The panel while it exists, else null.
    kvn_filebrowser* panel() const { return panel_.target(); }

    bool add_live_clip(const std::string& path, bool on_track) override;
    bool ask_yes_no(const std::string& question, const std::string& title) override;
    void load_show(const std::string& path) override;
    void open_folder(const std::string& path) override;

private:
    void create_panel();
    void destroy_panel();

    kvn_composition& composition_;
    kvn_shell_layout_host* layout_host_ = nullptr;
    kvnApp* app_ = nullptr;
    kvn_wptr<kvn_filebrowser> panel_;
};
