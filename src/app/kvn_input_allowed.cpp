/*
 * Asks three state flags afresh on each call; any one set blocks input.
 */
#include "app/kvn_input_allowed.h"

#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_core.h"
#include "startup/kvn_startup_flag.h"

bool kvn_is_input_allowed() { return !kvn_shell::is_shutting_down() && !is_starting_up() && !imgui_io_capture_flag(); }
