// Transport buttons as ImGui items in a bare context: the symbol each look
// paints on the window's draw list (exact corners, anti-aliasing off), the
// square of the frame height for a negative size, clicks that flip the
// state without telling the owner and reach only their own button when two
// equal buttons share one window, and the name in the status field.
#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "kvn_transport_test_support.h"
#include "support/kvn_scoped_install.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/kvn_main_layout_host.h"
#include "widgets/kvn_status_host_fake.h"

namespace {

using kvn_test::make_transport;

// A point in the symbol box, from (0, 0) at the top left to (1, 1) at the bottom right, since
// ImGui's y runs down.
struct frac {
    float a;
    float b;
};

// The corners a look paints: a triangle's three, a rectangle's four.
std::vector<frac> tri(frac p, frac q, frac r) { return {p, q, r}; }
// p and q are opposite corners: {0.8, 0} and {1, 1} give (0.8, 0), (1, 0), (1, 1) and (0.8, 1).
std::vector<frac> rect(frac p, frac q) { return {p, {q.a, p.b}, q, {p.a, q.b}}; }
// Corners shared by two parts stay in the list twice, as each part paints its own vertices.
std::vector<frac> joined(std::vector<std::vector<frac>> parts) {
    std::vector<frac> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Rounded to 1/1000 of the box and sorted, for comparing corner lists.
std::vector<std::pair<int, int>> normalised(const std::vector<frac>& points) {
    std::vector<std::pair<int, int>> out;
    // Rounding absorbs float noise from the division by the box size: 1/3 becomes 333 and 2/3
    // becomes 667. Sorting then makes the drawing order irrelevant, but repeated points still
    // count.
    for (const frac& p : points) out.emplace_back(std::lround(p.a * 1000.0f), std::lround(p.b * 1000.0f));
    std::sort(out.begin(), out.end());
    return out;
}

// Vertices are matched by their whole packed colour, alpha included, so a slightly different shade
// counts as not painted.
const ImU32 imgui_text_white = IM_COL32(255, 255, 255, 255);
const ImU32 imgui_paused_red = IM_COL32(153, 0, 0, 255);

class TransportImgui : public kvn_test::registry_test {
protected:
    // The corners of every vertex in colour, as fractions of the symbol box
    // (the item's rectangle less 20 % on each side).
    static std::vector<frac> painted(ImU32 colour, const kvn_rect& item) {
        // For an item 20 pixels wide at x = 30 the symbol box starts at 34 and is 12 wide, so a
        // vertex at x = 40 comes out as 0.5.
        const float left = item.x1 + 0.2f * item.width();
        const float top = item.y1 + 0.2f * item.height();
        const float width = 0.6f * item.width();
        const float height = 0.6f * item.height();
        std::vector<frac> out;
        // ImGui keeps this data only from the end of one frame to the start of the next, so
        // painted has to be called after the frame and while its context lives.
        const ImDrawData* data = ImGui::GetDrawData();
        for (int i = 0; i < data->CmdListsCount; ++i) {
            for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) {
                // The colour alone separates the symbol from the button's background; vertices of
                // every window are looked at.
                if (v.col == colour) out.push_back({(v.pos.x - left) / width, (v.pos.y - top) / height});
            }
        }
        return out;
    }
};

struct imgui_look_case {
    std::string name;
    kvn_test::transport_maker make;
    ImU32 colour;
    std::vector<frac> corners;
};

TEST_F(TransportImgui, EachLookPaintsItsSymbolOnASquareOfTheFrameHeight) {
    // With y down, (0, 1) is the bottom left corner, so this triangle points right. The order of
    // the three corners has no effect on the comparison.
    const auto play = tri({0, 1}, {1, 0.5f}, {0, 0});
    const auto stop = rect({0, 0}, {1, 1});
    const auto bars = joined({rect({0, 0}, {1.0f / 3, 1}), rect({2.0f / 3, 0}, {1, 1})});
    const auto released = [](kvn_button& b) { kvn_test::mouse_on(b, kvn_mouse_kind::release); };
    const std::vector<imgui_look_case> cases = {
        {"a new play button shows stop", make_transport<kvn_playbutton>(), imgui_text_white, stop},
        {"a released play button shows play", make_transport<kvn_playbutton>(released), imgui_text_white, play},
        {"play always", make_transport<kvn_playbutton>([](kvn_playbutton& b) { b.set_always_play_symbol(true); }),
         imgui_text_white, play},
        {"a pause button", make_transport<kvn_pausebutton>(), imgui_text_white, bars},
        {"a paused pause button", make_transport<kvn_pausebutton>([](kvn_pausebutton& b) { b.setValue(1.0f); }),
         imgui_paused_red, bars},
        {"a new play/pause button shows play", make_transport<kvn_playpausebutton>(), imgui_text_white, play},
        {"a released play/pause button shows red bars", make_transport<kvn_playpausebutton>(released), imgui_paused_red,
         bars},
        {"skip to next", make_transport<kvn_skiptonextbutton>(), imgui_text_white,
         joined({tri({0, 0}, {0.5f, 0.5f}, {0, 1}), tri({0.5f, 1}, {1, 0.5f}, {0.5f, 0})})},
        {"step forward", make_transport<kvn_stepnextbutton>(), imgui_text_white,
         joined({tri({0, 0}, {0.7f, 0.5f}, {0, 1}), rect({0.8f, 0}, {1, 1})})},
        {"step back", make_transport<kvn_stepprevbutton>(), imgui_text_white,
         joined({tri({0.3f, 0.5f}, {1, 1}, {1, 0}), rect({0, 0}, {0.2f, 1})})},
        {"step to first", make_transport<kvn_stepfirstbutton>(), imgui_text_white,
         joined({tri({0.4f, 0.5f}, {1, 1}, {1, 0}), rect({0, 0}, {0.14f, 1}), rect({0.21f, 0}, {0.35f, 1})})},
    };
    for (const imgui_look_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own context, so no item state or draw data carries over from the case
        // before.
        kvn_test::imgui_test_context imgui(300, 200);
        // The style belongs to the current context, so this has to follow its creation and precede
        // the frame. With anti-aliasing on, ImGui adds fringe vertices and moves the filled edge.
        ImGui::GetStyle().AntiAliasedFill = false;  // exact corners, no fringe
        auto button = c.make();
        float frame_height = 0.0f;
        // The pointer is parked near the bottom right of the 300 x 200 display, away from the
        // button, so that it is neither hovered nor clicked.
        imgui.frame(290, 190, false, [&] {
            frame_height = ImGui::GetFrameHeight();
            // The negative width replaces both sizes: the 40 is not used, and the item comes out
            // as high as it is wide.
            EXPECT_FALSE(button->draw_imgui(wxS("look"), {-1.0, 40.0}));
        });
        const kvn_rect item = button->get_screen_rect();
        EXPECT_FLOAT_EQ(item.width(), frame_height);
        EXPECT_FLOAT_EQ(item.height(), frame_height);
        // The lists must agree in number as well, so a vertex of this colour painted anywhere else
        // in the frame fails the case.
        EXPECT_EQ(normalised(painted(c.colour, item)), normalised(c.corners));
        const ImU32 other = c.colour == imgui_text_white ? imgui_paused_red : imgui_text_white;
        EXPECT_TRUE(painted(other, item).empty()) << "the symbol has one colour";
    }
}

struct click_case {
    std::string name;
    kvn_test::transport_maker make;
    // Says whether the kind can be cast to kvn_toggleable_playbutton_base; the reference cast
    // below throws for the others.
    bool toggles;
};

TEST_F(TransportImgui, AClickReachesOnlyItsOwnButtonAndFlipsWithoutTellingTheOwner) {
    const std::vector<click_case> cases = {
        {"play", make_transport<kvn_playbutton>(), true},
        {"pause", make_transport<kvn_pausebutton>(), true},
        {"play/pause", make_transport<kvn_playpausebutton>(), true},
        {"step forward", make_transport<kvn_stepnextbutton>(), false},
        {"skip to next", make_transport<kvn_skiptonextbutton>(), false},
        {"arrow", make_transport<kvn_arrowbutton>(), false},
    };
    for (const click_case& c : cases) {
        SCOPED_TRACE(c.name);
        kvn_test::imgui_test_context imgui(300, 200);
        kvn_test::transport_owner owner;
        auto first = c.make();
        auto second = c.make();
        first->set_target(owner.self(), kvn_test::transport_owner::index);
        second->set_target(owner.self(), kvn_test::transport_owner::index);
        int first_clicks = 0;
        int second_clicks = 0;
        // draw_imgui returns true in the frame of a click, so the counters add up the clicks over
        // all the frames.
        const auto draw = [&] {
            // The same label for both, as an owner drawing a row of equal
            // buttons would give.
            first_clicks += first->draw_imgui(wxS("transport"), {30.0, 30.0});
            second_clicks += second->draw_imgui(wxS("transport"), {30.0, 30.0});
        };
        // The first frame only lays the buttons out, because the click needs the second one's
        // rectangle.
        imgui.frame(290, 190, false, draw);
        const kvn_rect target = second->get_screen_rect();
        // The click goes to the centre of the second button, so the two must not overlap;
        // otherwise the counts would not show whose click it was.
        ASSERT_GT(target.y1, first->get_screen_rect().y1 + 20.0f) << "one below the other";
        const float x = (target.x1 + target.x2) / 2;
        const float y = (target.y1 + target.y2) / 2;
        // A click takes a frame with the mouse down and one with it up over the same item. The
        // last frame, with the pointer parked again, would reveal a click that is reported twice.
        imgui.frame(x, y, true, draw);
        imgui.frame(x, y, false, draw);
        imgui.frame(290, 190, false, draw);
        EXPECT_EQ(first_clicks, 0);
        EXPECT_EQ(second_clicks, 1);
        if (c.toggles) {
            // Both started toggled, so the untouched first button still is, while the click has
            // flipped the second.
            EXPECT_TRUE(dynamic_cast<kvn_toggleable_playbutton_base&>(*first).is_toggled());
            EXPECT_FALSE(dynamic_cast<kvn_toggleable_playbutton_base&>(*second).is_toggled());
        }
        EXPECT_TRUE(owner.heard.empty()) << "ImGui clicks are the owner's to read";
        EXPECT_FLOAT_EQ(second->get_value(), 0.0f);
    }
}

TEST_F(TransportImgui, HoverShowsTheButtonsNameInTheStatusField) {
    kvn_test::status_host host;
    kvn_test::probe_widget field(kvn_widget_kind::status_field);
    host.field = field.self();
    // The optional lets the test end the installation before its checks. Being declared after
    // host, it also goes first if the test returns early.
    std::optional<kvn_scoped_install<kvn_main_layout_host>> installed(std::in_place, host);
    kvn_test::imgui_test_context imgui(300, 200);
    kvn_stepfirstbutton step;
    step.set_name(wxS("to the first"));
    kvn_pausebutton pause;
    pause.set_name(wxS("hold"));
    const auto draw = [&] {
        step.draw_imgui(wxS("a"), {30.0, 30.0});
        pause.draw_imgui(wxS("b"), {30.0, 30.0});
    };
    // Gives both buttons their rectangles with the pointer away from them; the next frames place
    // it by pause's rectangle.
    imgui.frame(290, 190, false, draw);
    EXPECT_TRUE(host.texts.empty()) << "nothing hovered";
    const kvn_rect over = pause.get_screen_rect();
    // The pointer rests on the button for two frames. How often the name is sent is left open: the
    // last text must be this name, and the other button's must not appear.
    imgui.frame(over.x1 + 5, over.y1 + 5, false, draw);
    imgui.frame(over.x1 + 5, over.y1 + 5, false, draw);
    installed.reset();
    ASSERT_FALSE(host.texts.empty());
    EXPECT_EQ(host.texts.back(), wxS("hold"));
    EXPECT_EQ(std::count(host.texts.begin(), host.texts.end(), wxS("to the first")), 0);
}

}  // namespace
