// kvn_playlistitem_shutdown: the Shutdown cell (type code 18, element
// "PlaylistItemShutdown"). Playing its cue waits SoftwareShutdown
// milliseconds of engine time (none when only the system shutdown is on),
// then, with the fields as they are at that moment: with DoSystem it starts
// the system's shutdown command, and with DoSoftware it posts the main
// frame's close (no question asked). With the dry run on (the default of a
// new cell) both are replaced by boxes (log lines while message boxes are
// off), the system one first.
//
// The system's shutdown command is the setting "/playlist/shutdown/"
// "system_command": an argument vector (kvn_command_words) whose program
// is an absolute path, started without a PATH lookup; "{seconds}" in it
// becomes SystemShutdown in whole seconds. KVN gains no rights for it: the
// user must be allowed to power off. Nothing of it is reachable by remote
// control.
//
// Every play adds one pending wait; leaving the cue keeps them, the grid's
// reset and stop drop them.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

#include "playlist/kvn_playlistitem.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_config;
class kvn_playlistitem_panel;

struct t_playlistitem_shutdown_data {
    std::int32_t SoftwareShutdown = 5000;  // ms from the action to the shutdown
    std::int32_t SystemShutdown = 15000;   // ms the system waits, handed over in whole seconds
    bool DoSoftware = true;
    bool DoSystem = false;
    bool OnlyDryRun = true;
};

struct t_playlistitem_shutdown_undoable_state {
    kvn_playlistitem_state common;
    std::int32_t SoftwareShutdown = 5000;
    std::int32_t SystemShutdown = 15000;
    bool DoSoftware = true;
    bool DoSystem = false;
    bool OnlyDryRun = true;
};

class kvn_playlistitem_shutdown : public kvn_playlistitem,
                                  public kvn_undoable<t_playlistitem_shutdown_undoable_state>,
                                  public t_playlistitem_shutdown_data {
public:
    static constexpr std::int32_t type_code = 18;
    static constexpr std::int32_t longest_delay = 3600000;

    kvn_playlistitem_shutdown(kvn_playlistcontainer& grid, std::uint64_t position);

    void draw_settings() override;
    void action() override;
    // The wait is over: the shutdown, as the fields now say.
    void receive_notification(const t_widget_notification& notification) override;
    void push_undo_state() override;
    wxString get_description() override;
    wxString get_title() override;
    void apply_kind_color() override;
    void update_label() override;

    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void undo() override { kvn_undoable<t_playlistitem_shutdown_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_shutdown_undoable_state>::redo(); }
    t_playlistitem_shutdown_undoable_state get_undo_state() override;
    void set_undo_state(t_playlistitem_shutdown_undoable_state state) override;

    // The system's shutdown command of the setting for the delay in
    // seconds: its words with "{seconds}" replaced.
    static std::vector<std::string> system_command(kvn_config& config, std::int32_t seconds);
    // SystemShutdown in whole seconds, truncated; a negative delay counts as
    // 0 and is logged.
    std::int32_t system_delay_seconds() const;

    // Writes value into the field of this and every selected Shutdown
    // cell, tells every selected cell of the change and marks the edit for
    // the undo commit.
    template <class T>
    void apply_to_selection(T t_playlistitem_shutdown_data::*field, const T& value);

private:
    void shut_system_down();
    void shut_software_down();
    // The dry run's box, or its log line while message boxes are off.
    void show_dry_run(const wxString& message);
    void draw_shutdown_tab(const kvn_playlistitem_panel& panel);
};
