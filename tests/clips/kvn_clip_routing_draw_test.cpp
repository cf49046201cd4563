// The audio routing's patch panel drawn in a clip's Audio tab: dragging a
// media channel onto an output, an unrouted output onto a media channel, a
// routed output's wire onto another output (relink) and into empty space;
// the wires drawn; payloads that do not fit (wrong size, an index that no
// longer names a channel, another clip's panel) change nothing.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "clips/audio/kvn_clip_audiochannels.h"
#include "clips/audio/kvn_clip_audiochannels_outchannel.h"
#include "clips/kvn_clip_panel_fixture.h"
#include "imgui/items/kvn_imgui_wire_curve.h"

namespace {

using kvn_clip_panel_test::clip_panel_test;
using kvn_clip_panel_test::panel_media;

class ClipRoutingDraw : public clip_panel_test {
protected:
    void SetUp() override {
        clip_panel_test::SetUp();
        if (HasFatalFailure()) return;
        // The radio dots keep half alpha; the wires take the colour at full
        // alpha, so the two tell apart in the draw list.
        ImGui::GetStyle().Colors[ImGuiCol_CheckMark] = ImVec4(0.9f, 0.2f, 0.1f, 0.5f);
        services.audio_outputs = 4;
        routed = make_routed_clip(2);
    }

    // A clip on a 4-channel output with a media of that many channels.
    kvn_clip* make_routed_clip(int media_channels) {
        kvn_clip* made = make_clip();
        panel_media& stereo = make_media(64, 48, 25, 40.0f);
        stereo.audio_channels = media_channels;
        made->set_media(&stereo, true);
        return made;
    }
    static kvn_clip_audiochannels& routing_of(kvn_clip& c) { return *c.get_audio_channels(); }

    // Draws the clips' Audio tabs side by side, each in a child window 500
    // pixels wide; extra() runs after them.
    void draw_tabs(float x, float y, bool down) {
        imgui->frame(x, y, down, [&] {
            for (std::size_t i = 0; i < shown.size(); ++i) {
                ImGui::SetCursorPos(ImVec2(500.0f * static_cast<float>(i), 0.0f));
                ImGui::BeginChild(static_cast<int>(i + 1), ImVec2(500.0f, 700.0f), false);
                shown[i]->draw_audio_tab(std::to_string(shown[i]->get_id()));
                ImGui::EndChild();
            }
            if (extra) extra();
        });
    }
    // Press at from, drag to to and let go there.
    void drag(ImVec2 from, ImVec2 to, const std::function<void()>& midway = {}) {
        draw_tabs(from.x, from.y, false);
        draw_tabs(from.x, from.y, true);
        draw_tabs((from.x + to.x) / 2.0f, (from.y + to.y) / 2.0f, true);
        if (midway) midway();
        draw_tabs(to.x, to.y, true);
        draw_tabs(to.x, to.y, true);
        draw_tabs(to.x, to.y, false);
        draw_tabs(-1.0f, -1.0f, false);
    }
    static ImVec2 output_at(kvn_clip& c, int index) {
        const auto& anchor = routing_of(c).get_outchannel(index)->get_anchor();
        return ImVec2(anchor[0], anchor[1]);
    }
    static ImVec2 source_at(kvn_clip& c, int index) {
        const auto& anchor = routing_of(c).get_source_entries().at(static_cast<std::size_t>(index)).anchor;
        return ImVec2(anchor[0], anchor[1]);
    }
    static std::vector<int> routing(kvn_clip& c) { return routing_of(c).get_routing(); }
    static const std::vector<int>& last_mapping(kvn_clip& c) {
        return dynamic_cast<panel_media&>(*c.get_media()).mappings.back();
    }
    // The vertices of that colour in the clip's child window.
    static std::vector<ImVec2> vertices_of(ImU32 colour) {
        std::vector<ImVec2> found;
        for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
            if (window->Active && window->DrawList)
                for (const ImDrawVert& v : window->DrawList->VtxBuffer)
                    if (v.col == colour) found.push_back(v.pos);
        return found;
    }

    kvn_clip* routed = nullptr;
    std::vector<kvn_clip*> shown;
    std::function<void()> extra;
};

TEST_F(ClipRoutingDraw, DragsOfTheThreePayloadsRouteAndReachTheMedia) {
    shown = {routed};
    draw_tabs(-1.0f, -1.0f, false);
    draw_tabs(-1.0f, -1.0f, false);
    ASSERT_EQ(routing(*routed), (std::vector<int>{0, 1, -1, -1}));

    // A media channel onto an unrouted output.
    drag(source_at(*routed, 1), output_at(*routed, 2));
    EXPECT_EQ(routing(*routed), (std::vector<int>{0, 1, 1, -1}));
    EXPECT_EQ(last_mapping(*routed), routing(*routed)) << "the routing goes to the media";

    // An unrouted output onto a media channel.
    drag(output_at(*routed, 3), source_at(*routed, 0));
    EXPECT_EQ(routing(*routed), (std::vector<int>{0, 1, 1, 0}));

    // A routed output's wire onto another output: the routing moves.
    drag(output_at(*routed, 0), output_at(*routed, 2));
    EXPECT_EQ(routing(*routed), (std::vector<int>{-1, 1, 0, 0}));
    EXPECT_EQ(routing_of(*routed).get_relink_channel(), kvn_clip_audiochannels::no_relink);

    // A routed output's wire let go over empty space: unrouted.
    drag(output_at(*routed, 1), ImVec2(120.0f, 650.0f));
    EXPECT_EQ(routing(*routed), (std::vector<int>{-1, -1, 0, 0}));
    EXPECT_EQ(routing_of(*routed).get_relink_channel(), kvn_clip_audiochannels::no_relink);
    EXPECT_EQ(last_mapping(*routed), routing(*routed));

    // A moved wire let go over a media channel is not taken there: the
    // release unroutes it.
    drag(output_at(*routed, 2), source_at(*routed, 1));
    EXPECT_EQ(routing(*routed), (std::vector<int>{-1, -1, -1, 0}));
}

TEST_F(ClipRoutingDraw, WiresAreDrawnForRoutedOutputsWithAChannelEntry) {
    shown = {routed};
    draw_tabs(-1.0f, -1.0f, false);
    draw_tabs(-1.0f, -1.0f, false);
    const ImU32 wire = routing_of(*routed).get_wire_colour();
    ASSERT_EQ(wire >> IM_COL32_A_SHIFT, 0xFFu) << "the check-mark colour at full alpha";
    const std::vector<ImVec2> wires = vertices_of(wire);
    ASSERT_FALSE(wires.empty());
    ImRect bounds(wires.front(), wires.front());
    for (const ImVec2& p : wires) bounds.Add(p);
    for (int i = 0; i < 2; ++i) {
        const ImVec2 out = output_at(*routed, i);
        const ImVec2 in = source_at(*routed, i);
        EXPECT_TRUE(bounds.Contains(ImRect(in.x - 1.0f, in.y - 1.0f, out.x + 1.0f, out.y + 1.0f)) ||
                    (bounds.Min.x <= in.x + 1.0f && bounds.Max.x >= out.x - 1.0f))
            << "wire " << i << " from " << out.x << " to " << in.x;
    }
    routed->get_audio_channels()->unlink(0, -33);
    routed->get_audio_channels()->unlink(1, -33);
    draw_tabs(-1.0f, -1.0f, false);
    EXPECT_TRUE(vertices_of(wire).empty()) << "no routed output, no wire";
}

TEST_F(ClipRoutingDraw, PayloadsThatDoNotFitChangeNothing) {
    kvn_clip* other = make_routed_clip(2);
    shown = {routed, other};
    draw_tabs(-1.0f, -1.0f, false);
    draw_tabs(-1.0f, -1.0f, false);
    const std::vector<int> before = routing(*routed);

    // Another clip's media channel onto this clip's unrouted output.
    drag(source_at(*other, 0), output_at(*routed, 2));
    EXPECT_EQ(routing(*routed), before);
    EXPECT_EQ(routing(*other), before);

    // A payload of this clip's type that is not one 4-byte index, and one
    // whose index names no media channel.
    struct odd_payload {
        int size;
        std::int32_t index;
    };
    const std::string type = std::string(routing_of(*routed).get_id_text().utf8_str()) + "AUDIO_FROM_SOURCE";
    // The last, a fitting one, shows that the drag itself arrives.
    for (const odd_payload payload :
         {odd_payload{2, 1}, odd_payload{8, 1}, odd_payload{4, 5}, odd_payload{4, -1}, odd_payload{4, 1}}) {
        SCOPED_TRACE(payload.size * 100 + payload.index);
        ImVec2 button;
        extra = [&] {
            ImGui::SetCursorScreenPos(ImVec2(1050.0f, 100.0f));
            ImGui::Button("odd payload", ImVec2(80.0f, 30.0f));
            button = ImGui::GetItemRectMin();
            if (ImGui::BeginDragDropSource(0)) {
                const std::int32_t data[2] = {payload.index, payload.index};
                ImGui::SetDragDropPayload(type.c_str(), data, static_cast<std::size_t>(payload.size));
                ImGui::EndDragDropSource();
            }
        };
        draw_tabs(-1.0f, -1.0f, false);
        drag(ImVec2(button.x + 10.0f, button.y + 10.0f), output_at(*routed, 2));
        const bool fits = payload.size == 4 && payload.index == 1;
        const std::vector<int> expected = fits ? std::vector<int>{0, 1, 1, -1} : before;
        EXPECT_EQ(routing(*routed), expected);
    }
    extra = {};

    // The media loses a channel during the drag: the dragged channel is
    // gone and its drop does nothing.
    drag(source_at(*routed, 1), output_at(*routed, 3), [&] {
        panel_media& mono = make_media(64, 48, 25, 40.0f);
        mono.audio_channels = 1;
        routed->set_media(&mono, true);
    });
    EXPECT_EQ(routing(*routed), (std::vector<int>{0, -1, -1, -1}));
}

TEST(WireCurve, LeavesTheFirstPointLeftwardsAndArrivesFromTheRight) {
    kvn_test::imgui_test_context context(400.0f, 300.0f);
    const ImU32 colour = IM_COL32(255, 0, 0, 255);
    std::vector<ImVec2> shown_points;
    std::size_t transparent_count = 1;
    context.frame(-1.0f, -1.0f, false, [&] {
        ImGui::GetStyle().AntiAliasedLines = false;
        ImDrawList* list = ImGui::GetWindowDrawList();
        const int first = list->VtxBuffer.Size;
        draw_wire_curve(list, ImVec2(100.0f, 50.0f), ImVec2(300.0f, 150.0f), colour);
        for (int i = first; i < list->VtxBuffer.Size; ++i) shown_points.push_back(list->VtxBuffer[i].pos);
        const int before = list->VtxBuffer.Size;
        draw_wire_curve(list, ImVec2(300.0f, 50.0f), ImVec2(100.0f, 150.0f), IM_COL32(255, 0, 0, 0));
        transparent_count = static_cast<std::size_t>(list->VtxBuffer.Size - before);
    });
    EXPECT_EQ(transparent_count, 0u) << "nothing for alpha 0";
    ASSERT_FALSE(shown_points.empty());
    ImRect bounds(shown_points.front(), shown_points.front());
    for (const ImVec2& p : shown_points) bounds.Add(p);
    // p1 left of p2: the curve leaves p1 leftwards and comes into p2 from
    // the right (control points 200 / 5 + 100 / 10 + 10 = 60 beyond the
    // ends, so the curve bows about 9 pixels past them), between
    // the two heights (thickness 2).
    EXPECT_LT(bounds.Min.x, 100.0f - 5.0f);
    EXPECT_GT(bounds.Max.x, 300.0f + 5.0f);
    EXPECT_NEAR(bounds.Min.y, 50.0f, 2.5f);
    EXPECT_NEAR(bounds.Max.y, 150.0f, 2.5f);
}

}  // namespace

namespace {

TEST_F(ClipRoutingDraw, AWireMovedWhileThePanelWasHiddenIsNotUnroutedByALaterClick) {
    shown = {routed};
    draw_tabs(-1.0f, -1.0f, false);
    draw_tabs(-1.0f, -1.0f, false);
    const ImVec2 from = output_at(*routed, 0);
    draw_tabs(from.x, from.y, false);
    draw_tabs(from.x, from.y, true);
    draw_tabs(from.x + 40.0f, from.y + 40.0f, true);
    draw_tabs(from.x + 80.0f, from.y + 80.0f, true);
    ASSERT_EQ(routing_of(*routed).get_relink_channel(), 0);
    // The panel is not drawn while the drag ends (another tab).
    shown.clear();
    draw_tabs(from.x + 80.0f, from.y + 80.0f, false);
    draw_tabs(-1.0f, -1.0f, false);
    // Back on the Audio tab, a click on empty space.
    shown = {routed};
    draw_tabs(120.0f, 650.0f, false);
    draw_tabs(120.0f, 650.0f, true);
    draw_tabs(120.0f, 650.0f, false);
    EXPECT_EQ(routing(*routed), (std::vector<int>{0, 1, -1, -1}));
}

}  // namespace
