#include "support/kvn_program_run_traces.h"

#include "foundation/system/kvn_shell_state.h"
#include "widgets/kvn_frame_times.h"

namespace kvn_test {

void forget_program_run(wxLog* previous_log, wxLogLevel previous_level) {
    // The log window the start-up made goes with its frame.
    wxLog* made = wxLog::SetActiveTarget(previous_log);
    if (made != previous_log) delete made;
    wxLog::SetLogLevel(previous_level);
    kvn_shell::set_shutting_down(false);
    kvn_shell::set_main_windows(nullptr, nullptr);
    kvn_shell::set_canvas_size(0, 0);
    kvn_shell::reset_frame_counter();
    reset_frame_times();
}

}  // namespace kvn_test
