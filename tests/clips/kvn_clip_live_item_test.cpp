// The clip's card in the Live Editor, drawn in headless ImGui frames with a
// scripted pointer: its sizes by zoom, the fitted picture, moving,
// Shift-dragging, centring, raising, the red outline and the "+" and "-"
// buttons with the layers they play on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "clips/kvn_live_card_fixture.h"
#include "widgets/kvn_widget_payload.h"

namespace {

using kvn_live_card_test::card_point;
using kvn_live_card_test::live_card_test;
using kvn_live_card_test::shown_clip;
using kvn_live_card_test::xy;

// Drives a clip's card through simulated pointer frames and checks both what ImGui was given to
// draw and what the card asked of the fake services. A test sets zoom, canvas position and Shift,
// runs a frame so the card's windows exist, takes a point on the card, then presses or drags and
// reads the counters and lists in the services. Drawing and time are separate steps: frame draws
// and handles the pointer, advance moves the engine clock and updates the registry. The counters
// add up over a test, so later checks expect running totals unless the test sets them back to
// zero.
class LiveCard : public live_card_test {
protected:
    // The last four vertices of the test window: the quad of the last image.
    static std::vector<ImDrawVert> last_quad() {
        // An image adds its vertices clockwise from the top left, so entry 0 of the result is the
        // top left corner and entry 2 the bottom right. This holds only if the image was the last
        // thing drawn into the window.
        const ImGuiWindow* window = ImGui::FindWindowByName("test");
        const ImVector<ImDrawVert>& vertices = window->DrawList->VtxBuffer;
        return {vertices.end() - 4, vertices.end()};
    }
    // Whether the card's frame has a vertex of that colour.
    static bool frame_has_colour(const kvn_clip& clip, ImU32 colour) {
        // The window is used without a null check, so the card must have been drawn before this is
        // called.
        const ImGuiWindow* main = part(clip, "main");
        for (const ImDrawVert& vertex : main->DrawList->VtxBuffer)
            if (vertex.col == colour) return true;
        return false;
    }
    // Runs no ImGui frame. With 0 ms it lets the registry do its pending work while the clock
    // stands still.
    void advance(double ms) {
        kvn_shell::set_engine_time(kvn_shell::engine_time() + ms);
        registry->frame_update();
    }
    // The pointer presses at from and moves by (dx, dy), the button held.
    void drag(const ImVec2& from, float dx, float dy) {
        // The pointer first rests on the spot with the button up, so that the press in the next
        // frame lands on something already hovered. The button is still down on return; a caller
        // that goes on to another gesture has to release it.
        frame(from.x, from.y, false);
        frame(from.x, from.y, true);
        frame(from.x + dx, from.y + dy, true);
    }
};

TEST_F(LiveCard, SizesFollowZoomAndDpiAndExpandingDoublesTheFrame) {
    ASSERT_FLOAT_EQ(get_dpi_scale(), 1.0f) << "pixel sizes below assume no DPI scaling";
    zoom = 0.5f;
    frame(0.0f, 0.0f, false);
    const ImGuiWindow* main = part(*card, "main");
    ASSERT_NE(main, nullptr);
    // The card's side is 300 canvas units, so 150 pixels at zoom 0.5. The picture is inset by 2
    // pixels on each side, 150 - 4 = 146, and the heights add up to the card: 2 + 93 + 55 = 150.
    EXPECT_EQ(xy(main->Size), card_point(150.0f, 150.0f));
    EXPECT_EQ(xy(part(*card, "video_preview")->Size), card_point(146.0f, 93.0f));
    EXPECT_EQ(xy(part(*card, "video_preview")->Pos), card_point(main->Pos.x + 2.0f, main->Pos.y + 2.0f));
    EXPECT_EQ(xy(part(*card, "video_widgets")->Size), card_point(150.0f, 55.0f));
    EXPECT_EQ(part(*card, "video_widgets")->Pos.y, main->Pos.y + 95.0f) << "the transport at the bottom";
    EXPECT_EQ(part(*card, "fx_panel"), nullptr);
    EXPECT_EQ(card->renders, 1) << "on no layer the card renders the clip itself";

    expand(*card);
    ASSERT_TRUE(card->panel_expanded);
    main = part(*card, "main");
    // Expanding adds a second square to the right, 150 + 150 = 300 wide, and leaves the height
    // alone.
    EXPECT_EQ(xy(main->Size), card_point(300.0f, 150.0f));
    ASSERT_NE(part(*card, "fx_panel"), nullptr);
    EXPECT_EQ(xy(part(*card, "fx_panel")->Pos), card_point(main->Pos.x + 150.0f, main->Pos.y));
    EXPECT_EQ(xy(part(*card, "fx_panel")->Size), card_point(150.0f, 150.0f));
    EXPECT_EQ(part(*card, "video_preview")->Size.x, 146.0f) << "the picture keeps the card's width";
    EXPECT_EQ(part(*card, "video_widgets")->Size.x, 150.0f);

    // NaN needs its own row because every ordered comparison with it is false, so a plain test for
    // zoom <= 0 would let it through.
    for (const float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        zoom = bad;
        frame(0.0f, 0.0f, false);
        EXPECT_EQ(part(*card, "main"), nullptr) << "zoom " << bad << " draws nothing";
    }
}

TEST_F(LiveCard, ThePictureIsFittedAtNinetyPercentFlippedOrEmpty) {
    kvn_layer_test::sized_media media(640, 480);
    card->set_media(&media, true);
    card->shown = source;
    struct fit_case {
        const char* name;
        int media_width;
        int media_height;
        float box_width;
        float box_height;
        float across;  // fractions of the box; 0 for the empty image
        float down;
    };
    // The side that limits the picture gets 0.9 of the box and the other follows from the aspect
    // ratio. For 640 x 480 in 160 x 90 the height limits: 81 high, 81 * 4 / 3 = 108 wide, and 108
    // / 160 = 0.675. For 1920 x 1080 in 160 x 120 the width limits: 144 wide, 81 high, and 81 /
    // 120 = 0.675.
    const fit_case cases[] = {
        {"4:3 in 16:9", 640, 480, 160.0f, 90.0f, 0.675f, 0.9f},
        {"16:9 in 4:3", 1920, 1080, 160.0f, 120.0f, 0.9f, 0.675f},
        {"media of no width", 0, 480, 160.0f, 90.0f, 0.0f, 0.0f},
        {"media of no height", 640, 0, 160.0f, 90.0f, 0.0f, 0.0f},
        {"box of no height", 640, 480, 160.0f, 0.0f, 0.0f, 0.0f},
        {"box of no number", 640, 480, std::numeric_limits<float>::quiet_NaN(), 90.0f, 0.0f, 0.0f},
    };
    for (const fit_case& c : cases) {
        SCOPED_TRACE(c.name);
        media.set_size(c.media_width, c.media_height);
        ImVec2 corner;
        // Starts as true so that the check for false below proves the call really answered.
        bool clicked = true;
        imgui->frame(0.0f, 0.0f, false, [&] {
            corner = ImGui::GetCursorScreenPos();
            clicked = card->draw_preview_image(c.box_width, c.box_height, false);
        });
        EXPECT_FALSE(clicked);
        const std::vector<ImDrawVert> quad = last_quad();
        // Checked for the empty rows too: a division by a zero size or a NaN box must not reach
        // the vertices.
        for (const ImDrawVert& vertex : quad) {
            EXPECT_TRUE(std::isfinite(vertex.pos.x) && std::isfinite(vertex.pos.y));
        }
        // An empty picture still adds a quad, with all four vertices on the cursor's corner.
        // Without it last_quad would return vertices of something else.
        if (c.across == 0.0f) {
            for (const ImDrawVert& vertex : quad) EXPECT_EQ(xy(vertex.pos), xy(corner)) << "nothing visible";
            continue;
        }
        // The picture is centred, so half of what is left over lies on each side. In the first row
        // that is 0.325 / 2 * 160 = 26 pixels at the left and 0.1 / 2 * 90 = 4.5 at the top.
        const float left = (1.0f - c.across) / 2.0f * c.box_width;
        const float top = (1.0f - c.down) / 2.0f * c.box_height;
        EXPECT_NEAR(quad[0].pos.x - corner.x, left, 1e-3f);
        EXPECT_NEAR(quad[0].pos.y - corner.y, top, 1e-3f);
        EXPECT_NEAR(quad[2].pos.x - corner.x, left + c.across * c.box_width, 1e-3f);
        EXPECT_NEAR(quad[2].pos.y - corner.y, top + c.down * c.box_height, 1e-3f);
        EXPECT_EQ(xy(quad[0].uv), card_point(0.0f, 1.0f)) << "the top of the picture is the texture's last row";
        EXPECT_EQ(xy(quad[2].uv), card_point(1.0f, 0.0f));
    }
    // The media is a local of this test while the card lives until the fixture ends, so the card
    // has to let go of it here.
    card->set_media(nullptr, true);
}

TEST_F(LiveCard, DraggingThePictureMovesTheCardAndStopsAtTheCanvasEdge) {
    for (const bool expanded : {false, true}) {
        SCOPED_TRACE(expanded ? "expanded" : "collapsed");
        zoom = 0.5f;
        frame(0.0f, 0.0f, false);
        if (expanded) expand(*card);
        ASSERT_EQ(card->panel_expanded, expanded);
        // Set again on each pass, since the pass before leaves the card at the edge.
        card->set_canvas_position(std::pair<float, float>{800.0f, 0.0f});
        frame(0.0f, 0.0f, false);
        const ImVec2 picture = on_card(*card, 75.0f, 40.0f);
        drag(picture, 40.0f, 10.0f);
        // At zoom 0.5 a pixel is two canvas units: 800 + 40 / 0.5 = 880 and 0 + 10 / 0.5 = 20.
        EXPECT_EQ(card->get_canvas_position(), (std::pair<float, float>{880.0f, 20.0f})) << "pixels / zoom";
        // The same drag goes on, far past the edge. x stops at 1200 - 300 = 900, while y stays at
        // 20 because the pointer's height has not changed.
        frame(picture.x + 1000.0f, picture.y + 10.0f, true);
        EXPECT_EQ(card->get_canvas_position(), (std::pair<float, float>{900.0f, 20.0f}))
            << "the 300 x 300 square touches the edge at 1200";
        ASSERT_FALSE(services.clamp_sizes.empty());
        // The clamp is asked with the plain square in both passes, so an expanded card's second
        // square may hang over the edge.
        EXPECT_EQ(services.clamp_sizes.back(), (std::pair<float, float>{300.0f, 300.0f}));
        // Releases the button so that the next pass starts with a fresh press.
        frame(picture.x + 1000.0f, picture.y + 10.0f, false);
    }
}

TEST_F(LiveCard, WithShiftHeldThePictureIsADragSourceAndTheCardStays) {
    card->set_canvas_position(std::pair<float, float>{100.0f, 100.0f});
    frame(0.0f, 0.0f, false);
    shift_key.down = true;
    drag(on_card(*card, 150.0f, 80.0f), 60.0f, 30.0f);
    // Read while drag still holds the button, because the payload lasts only as long as the drag.
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    ASSERT_NE(payload, nullptr);
    EXPECT_TRUE(payload->IsDataType(kvn_widget_payload_type));
    EXPECT_EQ(card->get_canvas_position(), (std::pair<float, float>{100.0f, 100.0f}));

    shift_key.down = false;
    // Frames with the button up end the first drag before the next one presses.
    frame(0.0f, 0.0f, false);
    frame(0.0f, 0.0f, false);
    drag(on_card(*card, 150.0f, 80.0f), 60.0f, 30.0f);
    EXPECT_EQ(card->get_canvas_position(), (std::pair<float, float>{160.0f, 130.0f})) << "without Shift it moves";
}

TEST_F(LiveCard, ADoubleClickCentresTheViewOnTheCard) {
    zoom = 0.5f;
    card->set_canvas_position(std::pair<float, float>{100.0f, 200.0f});
    frame(0.0f, 0.0f, false);
    const ImVec2 picture = on_card(*card, 75.0f, 40.0f);
    click(picture.x, picture.y);
    // The second press of the double click. The request to centre is expected at the press, before
    // the button comes up.
    frame(picture.x, picture.y, true);
    ASSERT_EQ(services.centres.size(), 1u);
    // The centre is in canvas units and does not depend on the zoom: 100 + 300 / 2 = 250 and 200 +
    // 300 / 2 = 350.
    EXPECT_EQ(services.centres[0], (std::pair<float, float>{250.0f, 350.0f}));
    frame(picture.x, picture.y, false);

    expand(*card);
    const ImVec2 again = on_card(*card, 75.0f, 40.0f);
    frame(again.x, again.y, false);
    frame(again.x, again.y, true);
    frame(again.x, again.y, false);
    frame(again.x, again.y, true);
    ASSERT_EQ(services.centres.size(), 2u);
    // The expanded card is 600 units wide, so its middle is at 100 + 300 = 400; the height and
    // with it y stay the same.
    EXPECT_EQ(services.centres[1], (std::pair<float, float>{400.0f, 350.0f})) << "expanded: x + U";
}

TEST_F(LiveCard, APressRaisesACardThatIsNotOnTop) {
    shown_clip& other = make_card();
    other.set_canvas_position(std::pair<float, float>{1000.0f, 0.0f});
    services.top = kvn_wptr<kvn_clip>(&other);
    frame(0.0f, 0.0f, false);
    const ImVec2 picture = on_card(*card, 150.0f, 80.0f);
    frame(picture.x, picture.y, false);
    frame(picture.x, picture.y, true);
    // The raise is counted after a registry update, here one in which no time passes.
    advance(0.0);
    EXPECT_EQ(services.live_clip_raises, 1);
    frame(picture.x, picture.y, false);

    const ImVec2 on_top = on_card(other, 150.0f, 80.0f);
    frame(on_top.x, on_top.y, false);
    frame(on_top.x, on_top.y, true);
    advance(0.0);
    // Still the one raise from the first card, as the counter is not reset in between.
    EXPECT_EQ(services.live_clip_raises, 1) << "the card on top stays";
}

TEST_F(LiveCard, TheOutlineIsRedWhileTheSelectedLayerShowsTheClip) {
    const ImU32 red = ImGui::GetColorU32(ImVec4(0.6f, 0.0f, 0.0f, 1.0f));
    frame(0.0f, 0.0f, false);
    EXPECT_FALSE(frame_has_colour(*card, red));
    kvn_layer_test::fake_track& track = make_track();
    kvn_layer& layer = show_on(track, *card);
    services.selected = kvn_wptr<kvn_layer>(&layer);
    frame(0.0f, 0.0f, false);
    EXPECT_TRUE(frame_has_colour(*card, red));
    // The one render dates from the first frame, when no layer showed the clip. The frame with a
    // layer must not add a second.
    EXPECT_EQ(card->renders, 1) << "a layer renders the clip now";
    shown_clip& other = make_card();
    services.selected = kvn_wptr<kvn_layer>(&show_on(track, other));
    frame(0.0f, 0.0f, false);
    EXPECT_FALSE(frame_has_colour(*card, red)) << "another clip is selected";
    EXPECT_TRUE(frame_has_colour(other, red));
}

TEST_F(LiveCard, PlusPlaysOnTheFirstFreeLayerWithTheDefaultFadeIn) {
    (*cfg)->set(kvn_settings::windows_misc_layer_default_fadein, 400);
    kvn_layer_test::fake_track& track = make_track();
    kvn_layer& layer = show_on(track, *card);
    services.placed_layer = kvn_wptr<kvn_layer>(&layer);
    frame(0.0f, 0.0f, false);
    const ImVec2 plus = plus_button(*card);
    click(plus.x, plus.y);
    // The card names no particular layer itself; it hands over -33 and uses whatever layer the
    // services answer with.
    EXPECT_EQ(services.placed_indexes, std::vector<std::int32_t>{-33});
    EXPECT_FLOAT_EQ(layer.get_opacity(), 0.0) << "the fade-in starts from nothing";
    // Half of the 400 ms fade-in, hence an opacity near 0.5.
    advance(200.0);
    EXPECT_NEAR(layer.get_opacity(), 0.5, 0.02);

    // An empty answer stands for a track without room. The card must still ask, and must cope with
    // getting no layer.
    services.placed_layer = {};
    click(plus.x, plus.y);
    EXPECT_EQ(services.placed_indexes, (std::vector<std::int32_t>{-33, -33})) << "a full track: no layer, no fade";
}

// A track that lets a released layer go at once, inside the release.
class card_eager_track : public kvn_layer_test::fake_track {
public:
    using fake_track::fake_track;
    // The layer is buried before the call returns, so the clip's layers shrink while the minus
    // button is still working through them.
    void release_layer(kvn_layer& layer) override {
        fake_track::release_layer(layer);
        bury();
    }
};

TEST_F(LiveCard, MinusFadesTheLayersOutKeepsTheCardAndASecondMinusRemovesIt) {
    struct minus_case {
        const char* name;
        int layers;
        bool two_tracks;
        int fade_ms;
        bool eager;
    };
    // The fade time is written to the fade-in setting, which times the minus button's fade-out as
    // well. 100 and 101 ms lie on either side of the limit: up to 100 ms the layers are released
    // at once, above it they fade first.
    const minus_case cases[] = {
        {"no layer", 0, false, 100, false},
        {"two layers", 2, false, 100, false},
        {"two layers on two tracks", 2, true, 100, false},
        {"a fade of 101 ms", 2, false, 101, false},
        {"a track that lets go at once", 2, false, 100, true},
        {"two tracks that let go at once", 2, true, 100, true},
    };
    for (const minus_case& c : cases) {
        SCOPED_TRACE(c.name);
        (*cfg)->set(kvn_settings::windows_misc_layer_default_fadein, c.fade_ms);
        services.live_clip_removals = 0;
        shown_clip& clip = make_card();
        std::vector<kvn_layer_test::fake_track*> used;
        for (int i = 0; i < c.layers; ++i) {
            // With two_tracks each layer gets a track of its own; otherwise the first track made
            // takes them all.
            if (used.empty() || c.two_tracks) {
                if (c.eager) {
                    tracks.push_back(std::make_unique<card_eager_track>(layer_services));
                } else {
                    make_track();
                }
                used.push_back(tracks.back().get());
            }
            show_on(*used.back(), clip);
        }
        ASSERT_EQ(clip.get_layer_count(), c.layers);
        frame(0.0f, 0.0f, false);
        const ImVec2 minus = minus_button(clip);
        click(minus.x, minus.y);
        if (c.layers == 0) {
            EXPECT_EQ(services.live_clip_removals, 1) << "no layer shows it: the card goes";
            continue;
        }
        EXPECT_EQ(services.live_clip_removals, 0);
        if (c.fade_ms > 100) {
            for (kvn_layer_test::fake_track* track : used) EXPECT_TRUE(track->released.empty()) << "still fading";
            // One millisecond beyond the fade, so that it has surely ended when the releases are
            // counted.
            advance(c.fade_ms + 1.0);
        }
        for (kvn_layer_test::fake_track* track : used) {
            EXPECT_EQ(track->released.size(), static_cast<std::size_t>(c.two_tracks ? 1 : 2))
                << "each layer leaves through its own track";
            EXPECT_GT(track->changes, 0) << "and the track is rebuilt";
            // Lets the released layers go, so that the clip's layer count can fall to 0. An eager
            // track has already done this.
            track->bury();
        }
        EXPECT_EQ(clip.get_layer_count(), 0);
        EXPECT_EQ(services.live_clip_removals, 0) << "layers sent away by the card's own minus keep it";
        click(minus.x, minus.y);
        EXPECT_EQ(services.live_clip_removals, 1) << "pressed again with no layer, the card goes";
    }
}

TEST_F(LiveCard, ALastLayerLostElsewhereTakesTheCardUnlessShiftIsHeld) {
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Shift held" : "no Shift");
        services.live_clip_removals = 0;
        kvn_layer_test::fake_track& track = make_track();
        kvn_layer& layer = show_on(track, *card);
        shift_key.down = shift;
        track.release_layer(layer);
        // The layer must be gone before the count is read. The card itself survives the first
        // pass, since the fake services only count removals, and so it can serve the second.
        track.bury();
        EXPECT_EQ(services.live_clip_removals, shift ? 0 : 1);
        shift_key.down = false;
    }
}

}  // namespace
