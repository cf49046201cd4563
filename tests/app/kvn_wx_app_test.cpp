// What the application's event guard lets through.
#include <gtest/gtest.h>

#include <wx/event.h>

#include "app/kvn_wx_app.h"

namespace {

// The first two rows differ only in the shutdown flag, so together they show that the flag
// decides.
TEST(KvnEventGuard, OnlyTheSessionEndIsDroppedAndOnlyWhileShuttingDown) {
    struct row {
        wxEventType type;
        bool shutting_down;
        bool dropped;
    };
    for (const row& r : {row{wxEVT_END_SESSION, true, true}, row{wxEVT_END_SESSION, false, false},
                         row{wxEVT_QUERY_END_SESSION, true, false}, row{wxEVT_CLOSE_WINDOW, true, false},
                         row{wxEVT_PAINT, true, false}}) {
        wxCloseEvent event(r.type);
        EXPECT_EQ(kvn_drop_event(event, r.shutting_down), r.dropped) << r.type << " " << r.shutting_down;
    }
}

// The start folder is put in front of a relative name only. An absolute path passes unchanged, and
// an empty name stays empty instead of turning into the folder itself.
TEST(KvnShowArgument, RelativeNamesAreTakenFromTheStartFolder) {
    EXPECT_EQ(kvn_show_argument("shows/a.kvn", "/home/op"), "/home/op/shows/a.kvn");
    EXPECT_EQ(kvn_show_argument("/data/b.kvn", "/home/op"), "/data/b.kvn");
    EXPECT_EQ(kvn_show_argument("", "/home/op"), "") << "no show named";
}

}  // namespace
