// A run of the program inside a test process leaves traces in process-wide
// state: the log target its start-up made, the registered main windows, the
// canvas size, the frame counter, the frame times and the frame clock.
// forget_program_run puts them back as a fresh process has them (the log
// target and level as given), so later tests start clean.
#pragma once
#include <wx/log.h>

namespace kvn_test {

void forget_program_run(wxLog* previous_log, wxLogLevel previous_level);

}  // namespace kvn_test
