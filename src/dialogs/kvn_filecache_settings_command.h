// kvn_filecache_settings_command: the main frame's "Filecache - Management"
// command around kvn_dialogfilecache. It selects the stored cache mode
// ("/filecache/" usecache, default 2) so that the path field shows that
// mode's folder, places the dialog at its stored place ("/dialogFilecache/"
// posx, posy) and shows it. Only after OK it writes the dialog's place and
// the selected mode; Cancel, Escape and the close box write nothing (what
// the dialog did by itself stays).
//
// GUI thread only.
#pragma once

class kvn_config;
class kvn_dialogfilecache;
class kvn_globalmediacache;
class kvn_modal_dialogs;
class wxWindow;

class kvn_filecache_settings_command {
public:
    // media_cache: null while there is none.
    kvn_filecache_settings_command(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_globalmediacache* media_cache)
        : config_(config), dialogs_(dialogs), media_cache_(media_cache) {}

    // Runs the command with parent as the dialog's parent; the code the
    // dialog ended with.
    int run(wxWindow* parent);

    void load_controls(kvn_dialogfilecache& dialog);
    void store_controls(const kvn_dialogfilecache& dialog);

private:
    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvn_globalmediacache* media_cache_;
};
