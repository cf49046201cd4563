// The process-wide start-up flag: set when the program image is loaded,
// cleared by the application's OnInit once start-up is complete. Threads
// started before the entry point (NDI discovery) wait for it to clear
// before they touch anything. Any thread may read it.
#pragma once

bool is_starting_up();
void end_startup();

// Sets the flag again, as when the program image is loaded. For tests.
void restart_startup();
