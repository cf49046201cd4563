/*
 * Defines the shared editor state, starting with no hints counted and no text entry.
 */
#include "imgui/kvn_imgui_editor_state.h"

int imgui_ctrl_hint_count = 0;
bool imgui_text_entry_started = false;
bool imgui_timecode_text_entry = false;
