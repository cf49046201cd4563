#include "playlist/cells/kvn_playlistitem_factory.h"

#include "foundation/report/kvn_report.h"
#include "playlist/cells/kvn_playlistitem_advance.h"
#include "playlist/cells/kvn_playlistitem_clear.h"
#include "playlist/cells/kvn_playlistitem_cond_date.h"
#include "playlist/cells/kvn_playlistitem_cond_time.h"
#include "playlist/cells/kvn_playlistitem_fade.h"
#include "playlist/cells/kvn_playlistitem_frame_step.h"
#include "playlist/cells/kvn_playlistitem_goto_start.h"
#include "playlist/cells/kvn_playlistitem_io.h"
#include "playlist/cells/kvn_playlistitem_javascript.h"
#include "playlist/cells/kvn_playlistitem_keystone.h"
#include "playlist/cells/kvn_playlistitem_kinds.h"
#include "playlist/cells/kvn_playlistitem_load_show.h"
#include "playlist/cells/kvn_playlistitem_none.h"
#include "playlist/cells/kvn_playlistitem_pjlink.h"
#include "playlist/cells/kvn_playlistitem_reset_counter.h"
#include "playlist/cells/kvn_playlistitem_send_dmx.h"
#include "playlist/cells/kvn_playlistitem_send_midi.h"
#include "playlist/cells/kvn_playlistitem_send_osc.h"
#include "playlist/cells/kvn_playlistitem_shutdown.h"
#include "playlist/cells/kvn_playlistitem_standin.h"
#include "playlist/cells/kvn_playlistitem_sys_command.h"
#include "playlist/cells/kvn_playlistitem_timeline.h"
#include "playlist/cells/kvn_playlistitem_timeline_stop.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"

std::shared_ptr<kvn_playlistitem> create_playlistitem(kvn_playlistcontainer& grid, std::int32_t code,
                                                      std::uint64_t position) {
    // The lookup comes before the switch, so a case for a code the table lacks would never be
    // reached.
    const kvn_playlistitem_kind* kind = kvn_find_playlistitem_kind(code);
    if (!kind) {
        // Column and cue count from zero inside the program, hence the + 1: column 0, cue 4 is
        // reported as 1/5.
        KVN_ERROR(wxString::Format("PL010: Playlist load warning. Element type unknown. Pos %u/%u",
                                   kvn_position_column(position) + 1, kvn_position_cue(position) + 1));
        // The caller still gets a real cell rather than a null pointer, so an unknown code does
        // not leave it without a result.
        return std::make_shared<kvn_playlistitem_none>(grid, position);
    }
    // The labels are compile-time constants, so two classes with the same type_code fail to
    // compile here instead of hiding one another.
    switch (code) {
        case 0: return std::make_shared<kvn_playlistitem_none>(grid, position);
        case kvn_playlistitem_trigger::type_code: return std::make_shared<kvn_playlistitem_trigger>(grid, position);
        case kvn_playlistitem_fade::type_code: return std::make_shared<kvn_playlistitem_fade>(grid, position);
        case kvn_playlistitem_clear::type_code: return std::make_shared<kvn_playlistitem_clear>(grid, position);
        case kvn_playlistitem_advance::type_code: return std::make_shared<kvn_playlistitem_advance>(grid, position);
        // Date (8) and time (7) conditions share the element name PlaylistItemAdvance, so the code
        // is what tells them apart.
        case kvn_playlistitem_cond_date::type_code: return std::make_shared<kvn_playlistitem_cond_date>(grid, position);
        case kvn_playlistitem_cond_time::type_code: return std::make_shared<kvn_playlistitem_cond_time>(grid, position);
        case kvn_playlistitem_goto_start::type_code:
            return std::make_shared<kvn_playlistitem_goto_start>(grid, position);
        // Like 0 for the none cell, this code is a plain number and not a class constant, so it
        // does not follow if the kind's code changes elsewhere and must be kept in step by hand.
        case 5: return std::make_shared<kvn_playlistitem_io>(grid, position);
        case kvn_playlistitem_frame_step::type_code:
            return std::make_shared<kvn_playlistitem_frame_step>(grid, position);
        case kvn_playlistitem_reset_counter::type_code:
            return std::make_shared<kvn_playlistitem_reset_counter>(grid, position);
        case kvn_playlistitem_keystone::type_code: return std::make_shared<kvn_playlistitem_keystone>(grid, position);
        case kvn_playlistitem_send_dmx::type_code: return std::make_shared<kvn_playlistitem_send_dmx>(grid, position);
        case kvn_playlistitem_send_midi::type_code: return std::make_shared<kvn_playlistitem_send_midi>(grid, position);
        case kvn_playlistitem_send_osc::type_code: return std::make_shared<kvn_playlistitem_send_osc>(grid, position);
        case kvn_playlistitem_pjlink::type_code: return std::make_shared<kvn_playlistitem_pjlink>(grid, position);
        case kvn_playlistitem_sys_command::type_code:
            return std::make_shared<kvn_playlistitem_sys_command>(grid, position);
        case kvn_playlistitem_shutdown::type_code: return std::make_shared<kvn_playlistitem_shutdown>(grid, position);
        case kvn_playlistitem_load_show::type_code: return std::make_shared<kvn_playlistitem_load_show>(grid, position);
        case kvn_playlistitem_javascript::type_code:
            return std::make_shared<kvn_playlistitem_javascript>(grid, position);
        case kvn_playlistitem_timeline::type_code: return std::make_shared<kvn_playlistitem_timeline>(grid, position);
        case kvn_playlistitem_timeline_stop::type_code:
            return std::make_shared<kvn_playlistitem_timeline_stop>(grid, position);
        default: return std::make_shared<kvn_playlistitem_standin>(grid, position, *kind);
    }
}
