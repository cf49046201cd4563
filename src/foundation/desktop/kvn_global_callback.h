// One process-wide slot holding a void() callable. The 3D projection element
// stores its view-reset action here and clears it later. GUI thread only;
// the slot has no lock.
#pragma once
#include <functional>

// Stores a copy of the callable; the previous one is destroyed.
void set_global_callback(std::function<void()> callback);

// Stores a callable that does nothing.
void reset_global_callback();

// Empties the slot, as at the start of the program. For tests.
void clear_global_callback();

// Calls the stored callable. Before any set or reset the slot is empty and
// this throws std::bad_function_call.
void call_global_callback();
