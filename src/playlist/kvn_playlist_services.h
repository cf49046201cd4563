// kvn_playlist_services: what the playlist needs of the program around it.
// The composition implements it and hands it to the playlist, which hands
// it to its grids and they to their cells.
//
// Threads: every call comes from the GUI thread.
#pragma once
#include <cstdint>
#include <string>

#include "playlist/cells/kvn_device_cell_services.h"
#include "playlist/cells/kvn_system_cell_services.h"
#include "playlist/grid/kvn_cue_grid_services.h"
#include "playlist/grid/kvn_cue_output_services.h"
#include "playlist/trigger/kvn_preload_place_services.h"
#include "playlist/trigger/kvn_trigger_services.h"

class kvn_cell_script_engine;
class kvn_config;
class kvn_modal_dialogs;
class kvn_widgetregistry;

class kvn_playlist_services : public kvn_cue_grid_services,
                              public kvn_trigger_services,
                              public kvn_cue_output_services,
                              public kvn_device_cell_services,
                              public kvn_system_cell_services {
public:
    ~kvn_playlist_services() override = default;

    // The engine time in whole milliseconds (cells take their start and
    // elapsed times from it). Called when a cell starts or measures a run.
    virtual std::int64_t engine_time_ms() const = 0;

    // Feeds control-input events into the receivers as if they had been
    // received ("keyboard (space), dmx 1/100 2"). Called by IO Command
    // cells when their cue plays; faulty events are reported by the callee.
    virtual void simulate_events(const std::string& events) = 0;

    // The rendered-frame counter (it rises by one before each frame's
    // per-frame updates); a requested Go is due at the next frame.
    virtual int rendered_frame() const = 0;

    // Restarts the timer receiver's clock; called after an undo step of
    // the playlist, Go to Start and a pause.
    virtual void reset_timer_clock() = 0;
    // The timer receiver's time-warp speed (1.0 while no warp runs); cell
    // delays are divided by it.
    virtual double warp_speed() const = 0;
    // The timer receiver's current local date and time, in milliseconds
    // since 1970-01-01 00:00 UTC; date conditions test against it.
    virtual std::int64_t timer_time_ms() const = 0;

    // Whether the Playlist tab is the editor's current tab (the Delete key
    // acts only then).
    virtual bool is_playlist_tab_active() const = 0;
    // The editor shows the Playlist tab (before a show's auto-play starts
    // the playlist).
    virtual void show_playlist_tab() = 0;

    // The main frame's cut, copy or paste command, as Ctrl+X, Ctrl+C or
    // Ctrl+V would run it; called by the cell menu after it bound its
    // window to the grid, so the command reaches the grid.
    enum class clipboard_command { cut, copy, paste };
    virtual void run_clipboard_command(clipboard_command command) = 0;

    // The preload bank's places that patches and media files dropped on
    // cells fill.
    virtual kvn_preload_place_services& preload_places() = 0;

    // The dialogs the grids ask the user with (a paste that does not fit).
    virtual kvn_modal_dialogs& dialogs() = 0;

    // The settings store the playlist, its grids and cells read their
    // settings from and write them back to.
    virtual kvn_config& config() = 0;
    // The widget registry the playlist and its cells enter as updating
    // widgets, or null while there is none.
    virtual kvn_widgetregistry* registry() = 0;
    // The script engine JavaScript cells compile and run their scripts in,
    // or null while there is none; it outlives the cells.
    virtual kvn_cell_script_engine* cell_scripts() = 0;
};
