// The drag guard's decision: when a drag left the primary work area (shrunk
// by the whole DPI factor) for a monitor with another scale pair.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/report/kvn_report.h"
#include "imgui/items/kvn_dpi_drag_guard.h"
#include "support/kvn_test_env.h"

namespace {

// Runs the drag decision over a table of pointer positions, DPI factors and scale pairs, then
// checks how often the reaction logs its note. Rows share one work area and a primary scale of (1,
// 1), so a row varies only the factor, the pointer and the pointer's scale. The rectangle is
// compared even in rows that do not confine.
struct guard_case {
    const char* what;
    float dpi_scale;
    wxPoint pointer;
    wxRealPoint pointer_scale;  // the primary monitor's is (1, 1)
    bool confine;
    wxRect confine_to;
};

const wxRect work_area(0, 0, 1920, 1040);

// The factor's whole part is taken off each side: 1.99 takes 1 and gives {1, 1, 1918, 1038}, while
// 2.0 takes 2 and gives {2, 2, 1916, 1036}. Pointer (1, 1) is therefore inside the first and
// outside the second.
const guard_case guard_cases[] = {
    {"inside the work area", 1.0f, {500, 500}, {1.5, 1.5}, false, {1, 1, 1918, 1038}},
    {"on the edge, same scales", 1.0f, {0, 500}, {1.0, 1.0}, false, {1, 1, 1918, 1038}},
    {"beyond the right edge, other scale", 1.0f, {2020, 500}, {1.5, 1.5}, true, {1, 1, 1918, 1038}},
    {"one component differs", 1.0f, {-5, 300}, {1.0, 1.25}, true, {1, 1, 1918, 1038}},
    {"factor just below 2 shrinks by 1", 1.99f, {1, 1}, {2.0, 2.0}, false, {1, 1, 1918, 1038}},
    {"factor 2 shrinks by 2", 2.0f, {1, 1}, {2.0, 2.0}, true, {2, 2, 1916, 1036}},
    {"factor 2.5 shrinks by 2", 2.5f, {1919, 1039}, {1.0, 1.0}, false, {2, 2, 1916, 1036}},
};

TEST(DpiDragGuard, DecisionTable) {
    for (const guard_case& c : guard_cases) {
        SCOPED_TRACE(c.what);
        const kvn_dpi_drag_decision decision =
            decide_dpi_drag_guard({work_area, c.dpi_scale, c.pointer, wxRealPoint(1.0, 1.0), c.pointer_scale});
        EXPECT_EQ(decision.confine, c.confine);
        EXPECT_EQ(decision.confine_to, c.confine_to);
    }
}

TEST(DpiDragGuard, TheNoteIsWrittenOncePerRun) {
    // The once-only memory outlives a test, so it is cleared here and again at the end.
    forget_logged_once_texts();
    kvn_test::log_recorder log;
    react_to_dpi_drag_decision({false, {}});
    react_to_dpi_drag_decision({true, {1, 1, 10, 10}});
    react_to_dpi_drag_decision({true, {1, 1, 10, 10}});
    const std::vector<std::string> texts = log.texts(wxLOG_Message);
    EXPECT_EQ(
        std::count(texts.begin(), texts.end(), "S025: Cannot drag UI windows to monitors with different DPI scale"), 1);
    forget_logged_once_texts();
}

}  // namespace
