#include "support/kvn_program_run_traces.h"

#include "foundation/system/kvn_shell_state.h"
#include "widgets/kvn_frame_times.h"

namespace kvn_test {

void forget_program_run(wxLog* previous_log, wxLogLevel previous_level) {
    // The log windows the start-ups made go with their frames. A log window
    // makes the target it replaced active again as it goes, so a second run
    // in one test brings back the first run's window: each goes in turn.
    for (wxLog* made = wxLog::SetActiveTarget(previous_log); made && made != previous_log;
         made = wxLog::SetActiveTarget(previous_log))
        delete made;
    wxLog::SetLogLevel(previous_level);
    kvn_shell::set_shutting_down(false);
    kvn_shell::set_main_windows(nullptr, nullptr);
    kvn_shell::set_canvas_size(0, 0);
    kvn_shell::reset_frame_counter();
    reset_frame_times();
}

}  // namespace kvn_test
