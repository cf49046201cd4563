/*
 * Holds the fixed list of playlist cell kinds and looks up a kind by its numeric code. The list is
 * a compile-time constant, so the span and the pointers handed out stay valid for the whole run
 * and need no release. Callers either walk the full list or ask for one code and handle a null
 * answer. The code identifies a row, whereas the element does not: codes 3, 7 and 8 share
 * "PlaylistItemAdvance".
 */
#include "playlist/cells/kvn_playlistitem_kinds.h"

#include <array>

namespace {
// The none cell's grey (0.45) is given apart; its bytes here are unused.
constexpr std::array<kvn_playlistitem_kind, 23> kinds_table{{
    {0, "kvn_playlistitem_none", "PlaylistItemNone", "PlaylistItemNone", -1, -1, -1,
     "Select Playlist Item Action with Context Menu"},
    {1, "kvn_playlistitem_trigger", "PlaylistItemTrigger", "PlaylistItemTrigger", 34, 145, 66, "Trigger Clip"},
    {2, "kvn_playlistitem_fade", "PlaylistItemFade", "PlaylistItemFade", 39, 174, 96, "Fade"},
    {3, "kvn_playlistitem_advance", "PlaylistItemAdvance", "PlaylistItemAdvance", 26, 188, 156, "Auto Step"},
    {4, "kvn_playlistitem_clear", "PlaylistItemClear", "PlaylistItemClear", 22, 160, 133, "Clear Clips"},
    {5, "kvn_playlistitem_io", "PlaylistItemIo", "PlaylistItemIo", 52, 152, 219, "IO Command"},
    {6, "kvn_playlistitem_keystone", "PlaylistItemKeystone", "PlaylistItemKeystone", 41, 128, 185, "Load Keystone"},
    {7, "kvn_playlistitem_cond_time", "PlaylistItemAdvance", "PlaylistItemCondTime", 155, 89, 182, "Time Condition"},
    {8, "kvn_playlistitem_cond_date", "PlaylistItemAdvance", "PlaylistItemCondData", 142, 68, 173, "Date Condition"},
    {9, "kvn_playlistitem_send_dmx", "PlaylistItemSendDmx", "PlaylistItemSendDmx", 52, 73, 94, "DMX"},
    {10, "kvn_playlistitem_send_midi", "PlaylistItemSendMIDI", "PlaylistItemSendMIDI", 44, 62, 80, "MIDI"},
    {11, "kvn_playlistitem_timeline", "PlaylistItemTimeline", "PlaylistItemTimeline", 0, 64, 128, "Timeline"},
    {12, "kvn_playlistitem_timeline_stop", "PlaylistItemTimelineStop", "PlaylistItemTimelineStop", 0, 64, 168,
     "Timeline Stop"},
    {13, "kvn_playlistitem_frame_step", "PlaylistItemFrameStep", "PlaylistItemFrameStep", 26, 188, 156, "Frame Step"},
    {14, "kvn_playlistitem_sys_command", "PlaylistItemSysCommand", "PlaylistItemSysCommand", 44, 93, 187,
     "System Command"},
    {15, "kvn_playlistitem_send_osc", "PlaylistItemSendOSC", "PlaylistItemSendOSC", 51, 68, 94, "OSC Command"},
    {16, "kvn_playlistitem_reset_counter", "PlaylistItemResetCounter", "PlaylistItemResetCounter", 116, 27, 0,
     "Reset Counter"},
    {17, "kvn_playlistitem_pjlink", "PlaylistItemPJLINKCommand", "PlaylistItemPJLINKCommand", 6, 64, 155, "PJLINK"},
    {18, "kvn_playlistitem_shutdown", "PlaylistItemShutdown", "PlaylistItemShutdown", 124, 0, 0, "Shutdown Command"},
    {19, "kvn_playlistitem_load_show", "PlaylistItemLoadShow", "PlaylistItemLoadShow", 255, 146, 0, "Load Show"},
    {20, "kvn_playlistitem_goto_start", "PlaylistItemGotoStart", "PlaylistItemGotoStart", 45, 166, 97, "Go to Start"},
    {22, "kvn_playlistitem_javascript", "PlaylistItemJavaScript", "PlaylistItemJavaScript", 255, 180, 0,
     "Javascript Command"},
    {23, "kvn_playlistitem_ptzcam", "PlaylistItemPTZCam", "PlaylistItemPTZCam", 200, 180, 0, "PTZ Camera Control Item"},
}};
}  // namespace

// The rows come in ascending code order, but an index into the span is not a code: after 20 the
// codes jump to 22, which sits at index 21.
std::span<const kvn_playlistitem_kind> kvn_playlistitem_kinds() { return kinds_table; }

// Compares codes row by row instead of indexing, because the codes have a gap. Code 22 is found at
// index 21, where direct indexing would return code 23 for an index of 22. Codes are unique in the
// table, so the first match is the only one.
const kvn_playlistitem_kind* kvn_find_playlistitem_kind(std::int32_t code) {
    for (const kvn_playlistitem_kind& kind : kinds_table) {
        if (kind.code == code) return &kind;
    }
    // Negative codes, 21 and anything above 23 end here, so a caller must check the result before
    // using it.
    return nullptr;
}
