// The layer's panel: the preview quad against its closed forms, the pivots'
// places and the handles that set Scale, the controls' layout, the drag and
// double click in the output frame view, and the toolkit widget's drop on
// the status field.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/gl/kvn_gl_shadow.h"
#include "kvn_layer_fixture.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/skin/kvn_skin_atlas.h"

namespace {

using kvn_layer_test::fake_preload;
using kvn_layer_test::fake_track;
using kvn_layer_test::layer_test;

// A clip that shows a picture (a texture name no other clip uses).
class lp_picture_clip : public kvn_clip {
public:
    using kvn_clip::kvn_clip;
    // Sets the output directly, so the clip has a picture without anything being rendered.
    void show(unsigned texture) { output_texture = texture; }
};

// The status field at the bottom of the main window.
class lp_status_field : public kvn_widget {
public:
    int get_type_id() const override { return kvn_widget_kind::status_field; }
};

// Any other widget.
class lp_other_widget : public kvn_widget {
public:
    // The id is all that the layer can tell this widget from a status field by; the value just has
    // to differ from that kind.
    int get_type_id() const override { return 99; }
};

// The quad is in units of the output frame, where this is about a fifth of a pixel at a width of
// 1920.
constexpr float lp_eps = 1e-4f;

struct lp_quad_case {
    const char* name;
    int media_w, media_h, render_w, render_h;
    // An index into the layer's mode list, so values from 4 on choose a preset line. The repeat
    // below is an index in the same way: none, X, Y, both.
    int scale_mode;
    float scale;
    int repeat;
    // Expected upper-left and lower-right corners, then nx and ny.
    float x0, y0, x1, y1, nx, ny;
};

class LayerPanel : public layer_test {
protected:
    void SetUp() override {
        layer_test::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the track would be built on a half-made fixture.
        if (HasFatalFailure()) return;
        track = std::make_unique<fake_track>(layer_services);
        active = track.get();
    }
    void TearDown() override {
        // The layers go before the base class takes down the clips, the registry and the texture
        // pool. The active pointer is cleared next, as it does not own the track and would dangle.
        track.reset();
        active = nullptr;
        layer_test::TearDown();
    }
    // A layer on the track showing a w x h media with a picture.
    kvn_layer& layer_with_picture(int w, int h) {
        media.push_back(std::make_unique<kvn_layer_test::sized_media>(w, h));
        // The typed pointer is kept beside the owning one because show is not part of kvn_clip,
        // which is all the list knows.
        auto* clip = new lp_picture_clip(services);
        clips.push_back(std::unique_ptr<kvn_clip>(clip));
        clip->set_media(media.back().get(), true);
        clip->show(4242);
        // Lets a test change the picture between frames; it refers to the clip made last.
        last_clip = clip;
        kvn_layer& layer = track->add_layer();
        layer.set_clip(kvn_wptr<kvn_clip>(clip));
        return layer;
    }
    std::unique_ptr<fake_track> track;
    lp_picture_clip* last_clip = nullptr;
};

TEST_F(LayerPanel, PreviewQuadFollowsScaleModesRepeatsAndPresets) {
    const lp_quad_case cases[] = {
        {"same shape, aspect", 1920, 1080, 1920, 1080, 1, 0.2f, 0, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1},
        {"narrow, fill", 960, 1080, 1920, 1080, 0, 0.2f, 0, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1},
        {"narrow, aspect", 960, 1080, 1920, 1080, 1, 0.2f, 0, 0.25f, 0.0f, 0.75f, 1.0f, 1, 1},
        {"wide, aspect", 1920, 540, 1920, 1080, 1, 0.2f, 0, 0.0f, 0.25f, 1.0f, 0.75f, 1, 1},
        {"1:1", 960, 540, 1920, 1080, 2, 0.2f, 0, 0.25f, 0.25f, 0.75f, 0.75f, 1, 1},
        {"half scale", 1920, 1080, 1920, 1080, 1, 0.1f, 0, 0.25f, 0.25f, 0.75f, 0.75f, 1, 1},
        {"X rep at Scale 0.1", 1920, 1080, 1920, 1080, 1, 0.1f, 1, -1.75f, 0.25f, 2.75f, 0.75f, 9, 1},
        {"Y rep at Scale 0.1", 1920, 1080, 1920, 1080, 1, 0.1f, 2, 0.25f, -1.75f, 0.75f, 2.75f, 1, 9},
        {"XY rep at Scale 0.2", 1920, 1080, 1920, 1080, 1, 0.2f, 3, -2.0f, -2.0f, 3.0f, 3.0f, 5, 5},
        // "1920, 0, 1920, 1080 / FHD 2": the right half of a double-wide output.
        {"preset FHD 2", 1920, 1080, 3840, 1080, 5, 0.2f, 0, 0.5f, 0.0f, 1.0f, 1.0f, 1, 1},
    };
    // At Scale 0.1 the picture is half a frame wide. Nine copies in a row span 4.5 frames around
    // the centre 0.5, from -1.75 to 2.75. An odd count keeps one copy where the single picture
    // would be.
    for (const lp_quad_case& c : cases) {
        SCOPED_TRACE(c.name);
        render_size = {c.render_w, c.render_h};
        kvn_layer& layer = layer_with_picture(c.media_w, c.media_h);
        layer.AspectMode.set_selection(c.scale_mode);
        layer.Scale.setValue(c.scale);
        layer.Tiling.set_selection(c.repeat);
        const kvn_layer::preview_quad q = layer.get_preview_quad();
        // The corners run clockwise from the upper left, two numbers each, with y downwards.
        EXPECT_NEAR(q[0], c.x0, lp_eps);
        EXPECT_NEAR(q[1], c.y0, lp_eps);
        EXPECT_NEAR(q[2], c.x1, lp_eps);
        EXPECT_NEAR(q[3], c.y0, lp_eps);
        EXPECT_NEAR(q[4], c.x1, lp_eps);
        EXPECT_NEAR(q[5], c.y1, lp_eps);
        EXPECT_NEAR(q[6], c.x0, lp_eps);
        EXPECT_NEAR(q[7], c.y1, lp_eps);
        // The texture's second coordinate runs the other way: the upper corners get ny and the
        // lower ones 0. A count of 5 makes the texture repeat five times across the quad.
        const float tex[8] = {0, c.ny, c.nx, c.ny, c.nx, 0, 0, 0};
        for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(q[8 + i], tex[i]) << "texture coordinate " << i;
    }
    // Each case added its own layer, so the last one on the track belongs to the FHD 2 preset.
    EXPECT_EQ(track->layers.back()->PX.get_int_value(), 1920) << "the preset writes its numbers into the fields";
}

TEST_F(LayerPanel, PixelwisePlacesByPixelsAndTranslationMovesTheCentre) {
    kvn_layer& layer = layer_with_picture(1920, 1080);
    layer.AspectMode.set_selection(kvn_layer_scale_mode::pixelwise);
    // Placement counts from the lower left while the quad's y runs downwards. These numbers give x
    // from 0 to 0.5 and y from 0.5 to 1, the lower left quarter.
    layer.PX.set_value(0);
    layer.PY.set_value(0);
    layer.SX.set_value(960);
    layer.SY.set_value(540);
    layer.TranslationX.setValue(0.25f);  // tx = -0.5: half a frame to the right
    const kvn_layer::preview_quad q = layer.get_preview_quad();
    // Centre (0.25, 0.75) + (0.5, 0): x 0.5..1, y 0.5..1.
    EXPECT_NEAR(q[0], 0.5f, lp_eps);
    EXPECT_NEAR(q[1], 0.5f, lp_eps);
    EXPECT_NEAR(q[4], 1.0f, lp_eps);
    EXPECT_NEAR(q[5], 1.0f, lp_eps);
}

TEST_F(LayerPanel, RotatedPictureKeepsRightAnglesOnAWideOutput) {
    render_size = {1920, 1080};
    kvn_layer& layer = layer_with_picture(1920, 1080);
    // 36, 90 and 144 degrees. Only the middle one is a quarter turn, so the others catch a
    // correction that works just for swapped axes.
    for (const float rotation : {0.6f, 0.75f, 0.9f}) {
        SCOPED_TRACE(rotation);
        layer.Rotation.setValue(rotation);
        const kvn_layer::preview_quad q = layer.get_preview_quad();
        // Edges in pixels of the output.
        const auto edge = [&](int from, int to) {
            // A corner's numbers stand at twice its index. Frame units are not square on a 16:9
            // output, so angles and lengths mean something only after scaling to pixels.
            return std::pair<double, double>((q[2 * to] - q[2 * from]) * 1920.0,
                                             (q[2 * to + 1] - q[2 * from + 1]) * 1080.0);
        };
        const auto [ax, ay] = edge(0, 1);
        const auto [bx, by] = edge(1, 2);
        // The product of the two lengths is about two million, so a tolerance of 1 is still a very
        // strict right angle.
        EXPECT_NEAR(ax * bx + ay * by, 0.0, 1.0) << "upper and right edges stay perpendicular";
        EXPECT_NEAR(std::hypot(ax, ay), 1920.0, 0.5) << "the width in pixels is kept";
        EXPECT_NEAR(std::hypot(bx, by), 1080.0, 0.5);
    }
    layer.Rotation.setValue(0.75f);  // 90 degrees: the upper edge points down
    const kvn_layer::preview_quad q = layer.get_preview_quad();
    EXPECT_NEAR(q[2] - q[0], 0.0f, lp_eps);
    EXPECT_GT(q[3], q[1]);
}

TEST_F(LayerPanel, WithoutSizesOrClipTheQuadIsTheUnitSquare) {
    // Four corners first, then their texture coordinates: the whole picture once over the whole
    // frame, upright.
    const kvn_layer::preview_quad unit = {0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0};
    kvn_layer& no_clip = track->add_layer();
    EXPECT_EQ(no_clip.get_preview_quad(), unit);
    EXPECT_EQ(layer_with_picture(0, 1080).get_preview_quad(), unit) << "media without width";
    EXPECT_EQ(layer_with_picture(1920, 0).get_preview_quad(), unit) << "media without height";
    kvn_layer& placed = layer_with_picture(1920, 1080);
    placed.AspectMode.set_selection(kvn_layer_scale_mode::pixelwise);
    // Both sizes are made valid before one is set to 0, so each is tested as the only empty one.
    for (kvn_intcontrol* field : {&placed.SX, &placed.SY}) {
        placed.SX.set_value(960);
        placed.SY.set_value(540);
        field->set_value(0);
        EXPECT_EQ(placed.get_preview_quad(), unit) << "an empty placement";
    }
    // The earlier layers had a valid render size; here the media is fine and only the output has
    // no extent to divide by.
    render_size = {0, 0};
    EXPECT_EQ(layer_with_picture(1920, 1080).get_preview_quad(), unit) << "no render size";
}

// The pivots mark the picture's upper corners in the layer's box, with y upwards, and are held
// inside it.
TEST_F(LayerPanel, PivotsFollowScaleAndTranslationInsideTheBox) {
    kvn_layer& layer = layer_with_picture(1920, 1080);
    struct lp_pivot_case {
        float scale, tx, ty;
        float left, right, y;
    };
    const lp_pivot_case cases[] = {
        {0.2f, 0.5f, 0.5f, 0.0f, 10.0f, 9.5f},  // the picture fills the box; y stops half a unit inside
        {0.1f, 0.5f, 0.5f, 2.5f, 7.5f, 7.5f},   // half size
        {0.2f, 0.75f, 0.5f, 0.0f, 5.0f, 9.5f},  // moved half a frame left, clamped at the box
        {0.1f, 0.5f, 0.75f, 2.5f, 7.5f, 2.5f},  // moved down
        {0.0f, 0.5f, 0.5f, 5.0f, 5.0f, 5.0f},   // Scale 0: both at the centre
    };
    // At half size the picture reaches 2.5 units from the centre 5, so the pivots stand at 2.5 and
    // 7.5. With X at 0.75 the centre moves to 0 and the left corner would be at -5, so it is held
    // at 0.
    for (const lp_pivot_case& c : cases) {
        layer.Scale.setValue(c.scale);
        layer.TranslationX.setValue(c.tx);
        layer.TranslationY.setValue(c.ty);
        // Called after all three values are set, since it places the pivots from what the controls
        // hold at that moment.
        layer.sync_pivots();
        EXPECT_NEAR(layer.Pivot_l.get_x(), c.left, lp_eps) << c.scale << " " << c.tx;
        EXPECT_NEAR(layer.Pivot_r.get_x(), c.right, lp_eps);
        EXPECT_NEAR(layer.Pivot_l.get_y(), c.y, lp_eps);
        EXPECT_NEAR(layer.Pivot_r.get_y(), c.y, lp_eps);
    }
    // The expected places above rest on this box of 10 x 10 units.
    EXPECT_FLOAT_EQ(layer.get_bbox().x2, 10.0f);
    EXPECT_FLOAT_EQ(layer.get_bbox().y2, 10.0f);
}

// The view fills a 800 x 400 display: the output frame, 1920 x 1080 fitted
// into the 784 x 384 room from (8, 8), is 682.67 x 384 from (58.67, 8); the
// pivots' range 10 spans it, 68.27 x 38.4 pixels a unit, y upwards.
TEST_F(LayerPanel, DraggingTheRightHandleSetsScale) {
    kvn_test::imgui_test_context imgui(800.0f, 400.0f);
    kvn_layer& layer = layer_with_picture(1920, 1080);
    layer.sync_pivots();  // right handle at (10, 9.5)
    const float frame_w = 384.0f * 1920.0f / 1080.0f;
    const float left = 8.0f + (784.0f - frame_w) / 2.0f;
    const float unit = frame_w / 10.0f;
    const float hx = left + unit * 10.0f;
    // Pivots count upwards from the frame's lower edge at 392 and the mouse counts downwards,
    // hence the subtraction: 392 - 364.8 = 27.2.
    const float hy = 392.0f - 38.4f * 9.5f;
    const auto view = [&] { layer.draw_pivot_handles("layer"); };
    // ImGui finds the window under the mouse from the windows of the frame before. The handles
    // must therefore be drawn with the button up first, or the press would miss them.
    imgui.frame(hx, hy, false, view);
    imgui.frame(hx, hy, false, view);
    imgui.frame(hx, hy, true, view);
    // Five steps of half a unit each, like a real drag, instead of one jump that might leave the
    // handle behind.
    for (int step = 1; step <= 5; ++step) imgui.frame(hx - unit * 0.5f * static_cast<float>(step), hy, true, view);
    imgui.frame(hx - unit * 2.5f, hy, false, view);
    // The handle moved 2.5 units in from the edge: |7.5 - 5| / 5 x 0.2.
    EXPECT_NEAR(layer.Scale.get_value(), 0.1f, 0.01f);
    EXPECT_NEAR(layer.Pivot_r.get_x(), 7.5f, 0.15f) << "the pivots follow the new Scale";
    EXPECT_NEAR(layer.Pivot_l.get_x(), 2.5f, 0.15f);
    // Frames after the drag keep the handles where the values put them,
    // and a second drag starts from there.
    for (int i = 0; i < 3; ++i) imgui.frame(hx - unit * 2.5f, hy, false, view);
    EXPECT_NEAR(layer.Pivot_r.get_x(), 7.5f, 0.15f);
    // The mouse moved only sideways, yet the handle came down with the smaller picture: its upper
    // edge is now at 5 + 2.5.
    EXPECT_NEAR(layer.Pivot_r.get_y(), 7.5f, 0.15f);
    // The second press has to aim at the handle's new height.
    const float hy2 = 392.0f - 38.4f * 7.5f;
    imgui.frame(hx - unit * 2.5f, hy2, true, view);
    imgui.frame(hx - unit * 1.5f, hy2, true, view);
    imgui.frame(hx - unit * 1.5f, hy2, false, view);
    EXPECT_NEAR(layer.Scale.get_value(), 0.14f, 0.01f) << "|8.5 - 5| / 5 x 0.2";
}

// Below a row of the panel (as under the panel's tabs) the handles sit on
// the picture's upper corners: at rest (the top held half a unit inside),
// at half scale, and after a drag of the right handle changed Scale.
TEST_F(LayerPanel, TheHandlesSitOnThePicturesUpperCorners) {
    kvn_test::imgui_test_context imgui(800.0f, 400.0f);
    kvn_layer& layer = layer_with_picture(1920, 1080);
    ImVec2 frame_min, frame_size;
    const auto view = [&] {
        // The extra row pushes the frame down and makes it smaller. Handles placed from the
        // window's origin instead of the cursor would now be off by a row.
        ImGui::TextUnformatted("Layers");
        // Read before the handles are drawn, as drawing moves the cursor and uses up the room.
        frame_min = ImGui::GetCursorScreenPos();
        const ImVec2 avail = ImGui::GetContentRegionAvail();
        // The room is wider than 16:9, so the height limits the frame and the spare width is split
        // evenly on both sides.
        frame_size = ImVec2(avail.y * 1920.0f / 1080.0f, avail.y);
        frame_min.x += (avail.x - frame_size.x) / 2.0f;
        layer.draw_pivot_handles("layer");
    };
    const auto centre_of = [](const char* name) {
        // Each handle is an ImGui window of its own, named after the label given to
        // draw_pivot_handles plus a suffix. If it is not found, the far-off point fails the
        // comparison instead of reading through a null pointer.
        const ImGuiWindow* handle = ImGui::FindWindowByName(name);
        return handle ? ImVec2(handle->Pos.x + handle->Size.x / 2.0f, handle->Pos.y + handle->Size.y / 2.0f)
                      : ImVec2(-1000.0f, -1000.0f);
    };
    // The picture's corner (x, y in 0..1 of the frame, y down) on the screen.
    const auto at = [&](float x, float y) {
        return ImVec2(frame_min.x + x * frame_size.x, frame_min.y + y * frame_size.y);
    };
    const auto expect_on = [&](ImVec2 expected_r, ImVec2 expected_l, const char* when) {
        const ImVec2 r = centre_of("layerimgui_pivot_rt");
        const ImVec2 l = centre_of("layerimgui_pivot_lt");
        EXPECT_NEAR(r.x, expected_r.x, 1.0f) << when;
        EXPECT_NEAR(r.y, expected_r.y, 1.0f) << when;
        EXPECT_NEAR(l.x, expected_l.x, 1.0f) << when;
        EXPECT_NEAR(l.y, expected_l.y, 1.0f) << when;
    };
    // The mouse is kept off the display so that nothing is hovered. The first frame creates the
    // windows and the second shows them in their settled places.
    imgui.frame(-100.0f, -100.0f, false, view);
    imgui.frame(-100.0f, -100.0f, false, view);
    // The pivots stop at 9.5 of 10 units, which is 0.05 of the frame below its upper edge.
    expect_on(at(1.0f, 0.05f), at(0.0f, 0.05f), "at rest");

    layer.Scale.setValue(0.1f);
    imgui.frame(-100.0f, -100.0f, false, view);
    imgui.frame(-100.0f, -100.0f, false, view);
    expect_on(at(0.75f, 0.25f), at(0.25f, 0.25f), "at half scale");

    // The right handle dragged a tenth of the frame outwards.
    const ImVec2 from = centre_of("layerimgui_pivot_rt");
    // One pivot unit, which should take the right corner from 0.75 to about 0.85.
    const float way = frame_size.x / 10.0f;
    // One frame over the handle with the button up, so that it is hovered when the press comes.
    imgui.frame(from.x, from.y, false, view);
    imgui.frame(from.x, from.y, true, view);
    for (int step = 1; step <= 4; ++step)
        imgui.frame(from.x + way * static_cast<float>(step) / 4.0f, from.y, true, view);
    imgui.frame(from.x + way, from.y, false, view);
    imgui.frame(-100.0f, -100.0f, false, view);
    imgui.frame(-100.0f, -100.0f, false, view);
    // The expected places come from the quad itself, so this checks that handles and picture
    // agree, whatever exact Scale the drag gave. The picture is not rotated, so its extremes are
    // its corners.
    const kvn_layer::preview_quad quad = layer.get_preview_quad();
    const float right = std::max({quad[0], quad[2], quad[4], quad[6]});
    const float left = std::min({quad[0], quad[2], quad[4], quad[6]});
    const float top = std::min({quad[1], quad[3], quad[5], quad[7]});
    // Without this a drag that did nothing would pass, because handles and picture would still
    // agree.
    EXPECT_GT(right, 0.8f) << "the drag made the picture larger";
    expect_on(at(right, top), at(left, top), "after a drag");
}

// The picture's frame in the same view: 1920 x 1080 fitted into 784 x 384
// is 682.67 x 384, centred.
TEST_F(LayerPanel, DraggingThePictureByAFrameWidthMovesItOneFrameAndStopsAtZero) {
    kvn_test::imgui_test_context imgui(800.0f, 400.0f);
    kvn_layer& layer = layer_with_picture(1920, 1080);
    const float frame_w = 384.0f * 1920.0f / 1080.0f;
    // A playing clip hands out another texture every frame.
    unsigned texture = 5000;
    const auto view = [&] {
        // The drag has to last over frames with different textures, so the picture's identity in
        // ImGui must not depend on the texture.
        last_clip->show(++texture);
        layer.draw_pivot_handles("layer");
    };
    // The middle of the display and also of the output frame: 8 + 784 / 2 and 8 + 384 / 2.
    const float x = 400.0f;
    const float y = 200.0f;
    // Starting at 0.75 leaves room for the full move: one frame to the right takes off 0.5 and
    // ends at 0.25, still within 0..1.
    layer.TranslationX.setValue(0.75f);
    imgui.frame(x, y, false, view);
    imgui.frame(x, y, true, view);
    imgui.frame(x + frame_w * 0.5f, y, true, view);
    imgui.frame(x + frame_w, y, true, view);
    EXPECT_NEAR(layer.TranslationX.get_value(), 0.25f, 1e-3f) << "one frame width right: 0.5 lower";
    EXPECT_NEAR(layer.TranslationY.get_value(), 0.5f, 1e-3f);
    // Another frame width would lead to 0.25 - 0.5 = -0.25, so X stops at 0. The mouse also goes
    // down by a tenth of the frame's height, which adds 0.05 to Y.
    imgui.frame(x + frame_w * 2.0f, y + 38.4f, true, view);
    EXPECT_FLOAT_EQ(layer.TranslationX.get_value(), 0.0f) << "stops at 0";
    EXPECT_NEAR(layer.TranslationY.get_value(), 0.5f + 0.5f * 38.4f / 384.0f, 1e-3f) << "down raises Y";
    imgui.frame(x, y, false, view);

    // A double click on the picture resets the layer.
    layer.Scale.setValue(0.4f);
    // Two presses and releases in the same place make a double click. Scale was changed before and
    // X stands at 0, so the reset has to show in both.
    imgui.frame(x, y, true, view);
    imgui.frame(x, y, false, view);
    imgui.frame(x, y, true, view);
    imgui.frame(x, y, false, view);
    EXPECT_FLOAT_EQ(layer.TranslationX.get_value(), 0.5f);
    EXPECT_FLOAT_EQ(layer.Scale.get_value(), 0.2f);
}

TEST_F(LayerPanel, ViewWithoutRoomDrawsAndDragsNothing) {
    kvn_test::imgui_test_context imgui(400.0f, 400.0f);
    kvn_layer& layer = layer_with_picture(1920, 1080);
    const auto view = [&] {
        // A child of one pixel leaves no room for the frame, so its size comes out as zero or
        // close to it.
        ImGui::BeginChild("none", ImVec2(1.0f, 1.0f));
        layer.draw_pivot_handles("layer");
        ImGui::EndChild();
    };
    // The mouse jumps to 200 as the button goes down and back as it is released, so any drag that
    // started would show in the translation.
    for (const bool down : {false, true, true, false}) imgui.frame(down ? 200.0f : 0.0f, 0.0f, down, view);
    EXPECT_FLOAT_EQ(layer.TranslationX.get_value(), 0.5f);
    // Dividing a mouse distance by an empty frame would give NaN, which then would stay in the
    // control.
    EXPECT_FALSE(std::isnan(layer.Scale.get_value()));
}

// The panel in a child window of the given height; answers the Reset
// button's rectangle (the last item).
struct lp_panel_result {
    ImRect reset;
};
// By default the mouse is off the display, so callers that only measure the layout hover nothing.
lp_panel_result lp_draw_panel_in(kvn_test::imgui_test_context& imgui, kvn_layer& layer, float height, bool for_preload,
                                 float mx = -100.0f, float my = -100.0f, bool down = false) {
    lp_panel_result result;
    imgui.frame(mx, my, down, [&] {
        ImGui::BeginChild("panel", ImVec2(600.0f, height));
        layer.draw_panel(for_preload);
        // Taken inside the child: EndChild makes the child itself the last item and would replace
        // the button's rectangle.
        result.reset = ImGui::GetCurrentContext()->LastItemData.Rect;
        ImGui::EndChild();
    });
    return result;
}

TEST_F(LayerPanel, LowPanelSwitchesToTwoColumnsOfQuarterWidth) {
    kvn_layer& layer = layer_with_picture(1920, 1080);
    // (ItemSpacing.y 4 + 18) x 10 + WindowPadding.y 8 = 228 against the
    // content of a 600 wide child without border (no padding).
    {
        // Each height gets a fresh ImGui context, so no scroll position or size is left over from
        // the other.
        kvn_test::imgui_test_context imgui(800.0f, 600.0f);
        // 200 is below the 228 that the rows need, so the panel splits into two columns, with the
        // second starting at half of the 600 pixels.
        const lp_panel_result low = lp_draw_panel_in(imgui, layer, 200.0f, false);
        EXPECT_NEAR(low.reset.GetWidth(), 600.0f * 0.25f, 1.0f);
        EXPECT_GE(low.reset.Min.x, 8.0f + 300.0f) << "Reset sits in the second column";
    }
    {
        kvn_test::imgui_test_context imgui(800.0f, 600.0f);
        // 500 is enough for all rows, so the single column keeps half of the panel's width.
        const lp_panel_result high = lp_draw_panel_in(imgui, layer, 500.0f, false);
        EXPECT_NEAR(high.reset.GetWidth(), 600.0f * 0.5f, 1.0f);
        EXPECT_NEAR(high.reset.Min.x, 8.0f, 1.0f) << "one column";
    }
}

TEST_F(LayerPanel, PixelwiseFieldsShowOnlyInPixelwiseMode) {
    kvn_test::imgui_test_context imgui(800.0f, 600.0f);
    kvn_layer& layer = layer_with_picture(1920, 1080);
    render_size = {3840, 1080};
    // Reset comes last in the panel, so its upper edge tells how many rows stand above it. The
    // panel is drawn twice and measured in the second frame, after the change of mode has settled.
    const auto reset_top = [&](int mode) {
        layer.AspectMode.set_selection(mode);
        lp_draw_panel_in(imgui, layer, 500.0f, false);
        return lp_draw_panel_in(imgui, layer, 500.0f, false).reset.Min.y;
    };
    const float aspect = reset_top(kvn_layer_scale_mode::aspect);
    const float pixelwise = reset_top(kvn_layer_scale_mode::pixelwise);
    // A preset reaches the matrix as pixelwise too, so the panel must go by the chosen index when
    // it decides about the fields.
    const float preset = reset_top(5);
    EXPECT_GT(pixelwise, aspect + 10.0f) << "a row of fields above Reset";
    EXPECT_FLOAT_EQ(preset, aspect) << "a preset hides the fields";
}

TEST_F(LayerPanel, CopyToPreloadButtonOnlyWhenLayersDoNotWriteBackThemselves) {
    fake_preload preload(services, layer_services);
    kvn_layer& layer = layer_with_picture(1920, 1080);
    layer.set_preload(kvn_wptr<kvn_layer_preload>(&preload));
    (*cfg)->set(kvn_settings::windows_misc_layer_affect_preload, false);
    // The first item sits at the child's padding: click it.
    const auto click_first = [&](bool for_preload) {
        kvn_test::imgui_test_context imgui(800.0f, 600.0f);
        // Hover, press, release: an ImGui button reports its click on the release. The new context
        // for each call keeps clicks from adding up to a double click.
        for (const bool down : {false, true, false})
            lp_draw_panel_in(imgui, layer, 500.0f, for_preload, 30.0f, 14.0f, down);
    };
    click_first(false);
    EXPECT_EQ(preload.takes, 1) << "the button copies at once";
    // The click goes to the same spot, so an unchanged count means that no copy button stands
    // there.
    click_first(true);
    EXPECT_EQ(preload.takes, 1) << "a preload's own panel has no such button";
    (*cfg)->set(kvn_settings::windows_misc_layer_affect_preload, true);
    click_first(false);
    EXPECT_EQ(preload.takes, 1) << "no button while layers write back on their own";
    (*cfg)->set(kvn_settings::windows_misc_layer_affect_preload, true);
}

TEST_F(LayerPanel, DeleteButtonRemovesOnceAndChainToggleRelinks) {
    (*cfg)->set(kvn_settings::windows_misc_layer_default_fadein, 0);
    // With the fade time at 0 the release happens in the click itself, and the clock need not
    // advance.
    kvn_layer& layer = layer_with_picture(1920, 1080);
    {
        kvn_test::imgui_test_context imgui(400.0f, 200.0f);
        bool clicked = false;
        for (const bool down : {false, false, true, false}) {
            // The button answers true in a single frame, so the answers are gathered. The released
            // layer is still alive when the call returns, because the track destroys it only in
            // bury.
            imgui.frame(30.0f, 14.0f, down, [&] { clicked |= layer.draw_delete_button({100.0, 0.0}); });
        }
        EXPECT_TRUE(clicked);
    }
    // The click must not both send the notification and release the layer by itself, which would
    // give two entries.
    ASSERT_EQ(track->released.size(), 1u) << "released once, through its own track";
    EXPECT_EQ(track->released.front(), &layer);
    track->bury();

    kvn_layer& chained = layer_with_picture(1920, 1080);
    // The toggle's picture is a place in the skin (its texture stays 0 with
    // the fixture's pool, which logs that it cannot be uploaded).
    const kvn_test::scoped_cwd program_folder(KVN_TEST_PROGRAM_FOLDER);
    kvn_skin_atlas atlas;
    const kvn_scoped_install<kvn_skin_atlas> skin_installed(atlas);
    // Read after the first layer was buried, since its destructor relinks as well and would spoil
    // the count.
    const int relinks = track->relinks;
    kvn_test::imgui_test_context imgui(400.0f, 200.0f);
    bool changed = false;
    for (const bool down : {false, false, true, false}) {
        imgui.frame(18.0f, 18.0f, down, [&] {
            // ImGui does not show the text after ##; it serves only as the toggle's id.
            changed |= chained.draw_chain_toggle("##linkage_chackbox0", {22.0, 22.0});
        });
    }
    EXPECT_TRUE(changed);
    EXPECT_TRUE(chained.is_chained());
    EXPECT_EQ(track->relinks, relinks + 1);
    (*cfg)->set(kvn_settings::windows_misc_layer_default_fadein,
                kvn_settings::windows_misc_layer_default_fadein.fallback);
}

// accept_drop does not answer whether the layer left: it gives false when the single layer goes
// and true only when Control empties the track.
TEST_F(LayerPanel, DroppedOnTheStatusFieldTheLayerLeavesOrCtrlEmptiesTheTrack) {
    lp_status_field status;
    lp_other_widget other;
    kvn_layer& first = layer_with_picture(1920, 1080);
    kvn_layer& second = layer_with_picture(1920, 1080);
    // The wrong kind of widget and no widget at all both have to leave the layer alone.
    EXPECT_FALSE(first.accept_drop(kvn_wptr<kvn_widget>(&other)));
    EXPECT_FALSE(first.accept_drop(kvn_wptr<kvn_widget>()));
    EXPECT_TRUE(track->holds(&first));

    fake_preload preload(services, layer_services);
    second.set_preload(kvn_wptr<kvn_layer_preload>(&preload));
    EXPECT_FALSE(second.accept_drop(kvn_wptr<kvn_widget>(&status)));
    EXPECT_TRUE(track->holds(&second)) << "a layer from a preload stays";

    const int changes = track->changes;
    EXPECT_FALSE(first.accept_drop(kvn_wptr<kvn_widget>(&status)));
    // No time has passed, so a drop releases the layer at once and without a fade.
    EXPECT_FALSE(track->holds(&first)) << "it leaves through its own track";
    EXPECT_GT(track->changes, changes);

    host.ctrl = true;
    // Control goes before the rule that a layer from a preload stays: this layer has one and is
    // removed too.
    EXPECT_TRUE(second.accept_drop(kvn_wptr<kvn_widget>(&status)));
    host.ctrl = false;
    EXPECT_TRUE(track->layers.empty()) << "Control empties the active track";
    // Destroys the released layers while the local preload still exists, as a layer may write back
    // into it from its destructor.
    track->bury();
}

// The toolkit widget drawn once in a 170 x 170 canvas (17 layout units
// across): its 10 x 10 box covers 100 x 100 pixels.
TEST_F(LayerPanel, ToolkitDragMovesThePictureAndAToggleResets) {
    kvn_test::gl_window window(170, 170);
    ASSERT_TRUE(window.ok());
    // The shadow remembers GL state between calls. A new window starts with fresh state, so what
    // was remembered must be dropped or needed changes might be skipped.
    gl_shadow() = kvn_gl_shadow{};
    kvn_shell::set_canvas_size(170, 170);
    kvn_layer& layer = layer_with_picture(1920, 1080);
    kvn_test::begin_layout_frame(170, 170, 1.0f, 1.0f, 1.0f, 1.0f);
    // Drawing sets the screen rectangle, which the mouse moves below are measured against.
    layer.draw();
    const kvn_rect& screen = layer.get_screen_rect();
    // An ASSERT, because the numbers below hold only if 100 pixels make up the whole box.
    ASSERT_NEAR(screen.x2 - screen.x1, 100.0f, 1.0f);
    ASSERT_NEAR(screen.y2 - screen.y1, 100.0f, 1.0f);

    layer.handle_mouseevent({50, 50, t_widget_mouse_event::kind_press, 0});
    // 50 of 100 pixels to the right take 0.5 x 0.5 = 0.25 off X. The y falls by 20, which adds 0.1
    // to Y: here y counts upwards, unlike in the ImGui view, so this too is a move down.
    layer.handle_mouseevent({100, 30, kvn_layer::layer_mouse_move, 0});
    EXPECT_NEAR(layer.TranslationX.get_value(), 0.25f, 0.01f) << "half the box right: a quarter lower";
    EXPECT_NEAR(layer.TranslationY.get_value(), 0.6f, 0.01f);
    // The centre is now at 10 and the right corner would be at 15, so it is held at the edge of
    // the box.
    EXPECT_NEAR(layer.Pivot_r.get_x(), 10.0f, 0.01f) << "the pivots follow";
    // 300 more pixels are three box widths, or 1.5 in X, far below the limit.
    layer.handle_mouseevent({400, 30, kvn_layer::layer_mouse_move, 0});
    EXPECT_FLOAT_EQ(layer.TranslationX.get_value(), 0.0f) << "stops at 0";
    layer.handle_mouseevent({100, 30, kvn_layer::layer_mouse_toggle, 0});
    EXPECT_FLOAT_EQ(layer.TranslationX.get_value(), 0.5f) << "the toggle resets";
    // The canvas size belongs to the shell and not to the fixture, so it is put back for the tests
    // that follow.
    kvn_shell::set_canvas_size(0, 0);
}

// Before the first draw the screen rectangle has no extent to divide the mouse distance by. The
// drag has to be ignored, neither moving the picture nor leaving NaN in the controls.
TEST_F(LayerPanel, ToolkitDragBeforeAnyDrawMovesNothing) {
    kvn_layer& layer = layer_with_picture(1920, 1080);
    layer.handle_mouseevent({100, 100, t_widget_mouse_event::kind_press, 0});
    layer.handle_mouseevent({300, 100, kvn_layer::layer_mouse_move, 0});
    EXPECT_FLOAT_EQ(layer.TranslationX.get_value(), 0.5f);
    EXPECT_FALSE(std::isnan(layer.TranslationY.get_value()));
}

}  // namespace
