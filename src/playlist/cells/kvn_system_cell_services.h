// kvn_system_cell_services: what the System Command, Shutdown and Load Show
// cells need of the program around them: starting a program, loading the
// next show at the end of the frame and closing the program. Part of the
// playlist's services (kvn_playlist_services.h).
//
// Threads: every call comes from the GUI thread.
#pragma once
#include <cstdint>

#include <wx/string.h>

#include "platform/kvn_detached_process.h"

class kvn_system_cell_services {
public:
    virtual ~kvn_system_cell_services() = default;

    // Starts the program as kvn_detached_process does (its own working
    // folder, standard streams on the null device, not waited for).
    virtual kvn_detached_process::outcome start_program(const kvn_detached_process::request& asked) = 0;

    // Records the show file to load at the end of the current frame and the
    // delay after which the loaded show's playlist plays (0 or below: no
    // Play); a later request in the same frame replaces it. The path is
    // handed on as it stands.
    virtual void request_show_load(const wxString& path, std::int32_t auto_play_delay_ms) = 0;

    // Posts the main frame's close without the shut-down question, handled
    // on a later pass of the event loop; nothing without a main frame.
    virtual void post_program_close() = 0;
};
