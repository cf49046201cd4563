// The program's own event types. Each is a plain command event type (a
// wxCommandEvent with id -1), its value drawn from the toolkit's counter of
// new event types when the program starts, so the values differ from every
// toolkit type and from each other; nothing stores them.
//
//   EVT_KVN_FRAME_UPDATE        the frame clock (timer thread) posts it to
//                               the main canvas: draw the next frame.
//   EVT_KVN_UPDATE_LIVE         a capture card's frame callback (driver
//                               thread) posts it to the main canvas: a live
//                               frame arrived, draw now.
//   EVT_KVN_CANVAS_DEFERRED     the end-of-wheel thread queues it on the main
//                               canvas one second after the last wheel event;
//                               client data: the saved wheel event.
//   EVT_KVN_MAIN_FRAME_COMMAND  the shutdown playlist cell posts it to the
//                               main frame: close the program.
//   EVT_KVN_FILES_DROPPED       a file drop target has its owner process it
//                               at once (foundation/desktop/kvn_filedroptarget.h).
#pragma once
#include <wx/event.h>

#include "foundation/desktop/kvn_filedroptarget.h"

wxDECLARE_EVENT(EVT_KVN_FRAME_UPDATE, wxCommandEvent);
wxDECLARE_EVENT(EVT_KVN_UPDATE_LIVE, wxCommandEvent);
wxDECLARE_EVENT(EVT_KVN_CANVAS_DEFERRED, wxCommandEvent);
wxDECLARE_EVENT(EVT_KVN_MAIN_FRAME_COMMAND, wxCommandEvent);

// The command string that marks a frame update asked for by a live frame.
inline constexpr const char* kvn_update_live_string = "kvn_update_live";
