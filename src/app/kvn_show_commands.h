// kvn_show_commands: the main frame's commands that start, load and save a
// whole show: New Show, Load, Save, Save as.., the recent shows, the old
// show lists ("*.kvnshowfile"), the one entry that loads a show, a set or an
// old show list by file name (load_showfile), the show a playlist cell asks
// for at the end of the next frame, and the comparison of a loaded show's
// configuration with the running one. The main frame owns it and forwards
// its commands to it after its access guard has passed.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include <wx/filehistory.h>
#include <wx/string.h>

class kvnFrame;
class kvn_config;
class kvn_modal_dialogs;
class kvn_shell_services;

// Who asked for a load: the operator at the machine or a remote peer.
enum class kvn_show_request { local, remote };

class kvn_show_commands {
public:
    static constexpr int recent_show_count = 9;
    static constexpr int first_recent_show_id = 5051;
    static constexpr std::int32_t no_delay = -33;

    // Reads the recent shows from config. frame: the parent of the dialogs
    // and the close that a restart asks for; config and the dialogs outlive
    // this object.
    kvn_show_commands(kvnFrame& frame, kvn_config& config, kvn_modal_dialogs& dialogs);

    // The subsystems (the editor's show object, the set, the loaders);
    // null: none, every command then does nothing.
    void attach(kvn_shell_services* services) { services_ = services; }

    // ---- menu commands (the frame's guard has passed) ----------------------
    // Asks whether to save the current show (Yes saves, No does not) and
    // empties the show name; the frame then runs its clear commands. False
    // when the question was answered with Cancel: nothing was changed and
    // nothing is to be cleared.
    bool new_show();
    void load_show();
    void save_show();
    void save_show_as();
    // The recent show at position (command id - first_recent_show_id).
    void load_recent_show(int position);
    void load_old_show_list();
    void show_old_show_list_message();

    // ---- loading by name ---------------------------------------------------
    // A show ("kvn"), a set ("kvs") or an old show list by name; an empty
    // name stands for the default show. A remote request takes only an
    // existing regular show, set or show list file (sender: who asked).
    void load_showfile(const wxString& name, kvn_show_request request = kvn_show_request::local,
                       const wxString& sender = {});
    void add_recent_show(const wxString& path);
    wxFileHistory& recent_shows() { return recent_shows_; }

    // ---- the show a playlist cell asks for ---------------------------------
    void set_pending_show(const wxString& path, std::int32_t delay_ms);
    // Loads the pending show, once per drawn frame.
    void per_frame_update();

    // ---- configuration comparison ------------------------------------------
    void compare_show_configuration();
    void ask_restart();

private:
    kvnFrame& frame_;
    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvn_shell_services* services_ = nullptr;
    wxFileHistory recent_shows_{recent_show_count, first_recent_show_id};
    wxString pending_show_;
    std::int32_t pending_delay_ = no_delay;
};
