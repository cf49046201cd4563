// Whether the main canvas hands keys to the key receivers: not while the
// program starts up or shuts down, and not while ImGui wants the keyboard
// (a text field of it is being edited).
//
// Threads: GUI thread only.
#pragma once

bool kvn_is_input_allowed();
