/*
 * Gives each of the four event types declared in the header its single definition.
 */
#include "startup/kvn_custom_events.h"

wxDEFINE_EVENT(EVT_KVN_FRAME_UPDATE, wxCommandEvent);
wxDEFINE_EVENT(EVT_KVN_UPDATE_LIVE, wxCommandEvent);
wxDEFINE_EVENT(EVT_KVN_CANVAS_DEFERRED, wxCommandEvent);
wxDEFINE_EVENT(EVT_KVN_MAIN_FRAME_COMMAND, wxCommandEvent);
