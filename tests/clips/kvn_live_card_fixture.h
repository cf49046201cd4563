// Clip card tests: a GL window with the texture pool (the preview
// fixture's), a registered main frame (DPI scale 1), a widget registry, the
// configuration store, a Shift key and a Control key the test holds, a
// headless ImGui context whose frames draw the cards, and services that
// answer as a Live Editor with a canvas of +-1200 units and record what the
// cards ask of it.
#pragma once
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_fixture.h"
#include "clips/kvn_preview_fixture.h"
#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layer_fixture.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/system/kvn_shell_state.h"
#include "support/kvn_fake_shift_key.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/kvn_main_layout_host.h"

namespace kvn_live_card_test {

// ImGui points and sizes compared and printed as pairs.
using card_point = std::pair<float, float>;
inline card_point xy(const ImVec2& v) { return {v.x, v.y}; }

// A clip whose rendering shows the texture the test gives (0: none).
class shown_clip : public kvn_clip {
public:
    using kvn_clip::kvn_clip;
    void render_effects() override {
        ++renders;
        output_texture = shown;
    }
    GLuint shown = 0;
    int renders = 0;
};

// The Live Editor as the cards see it: a canvas from -bound to bound on
// both axes, the editor's rectangle and its top clip as the test sets them.
class card_services : public kvn_test::clip_fake_services {
public:
    kvn_wptr<kvn_clip> top_live_clip() override { return top; }
    kvn_rect live_editor_screen_rect() override { return editor_rect; }
    float live_editor_width() override { return editor_rect.width(); }
    void clamp_to_live_canvas(float& x, float& y, float w, float h) override {
        clamp_sizes.emplace_back(w, h);
        x = std::clamp(x, -bound, bound - w);
        y = std::clamp(y, -bound, bound - h);
    }
    void center_live_view_on(float x, float y) override { centres.emplace_back(x, y); }

    kvn_wptr<kvn_clip> top;
    kvn_rect editor_rect;
    float bound = 1200.0f;
    std::vector<std::pair<float, float>> clamp_sizes;
    std::vector<std::pair<float, float>> centres;
};

class live_card_test : public kvn_preview_test::preview_test {
protected:
    static constexpr float display_width = 2400.0f;
    static constexpr float display_height = 1200.0f;

    void SetUp() override {
        preview_test::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        frame_scope = std::make_unique<kvn_test::main_frame_scope>();
        cfg = std::make_unique<kvn_test::scratch_config>();
        services.store = &**cfg;
        layer_services.store = &**cfg;
        kept_fadein = (*cfg)->get(kvn_settings::windows_misc_layer_default_fadein);
        kvn_shell::set_engine_time(1000.0);
        registry = std::make_unique<kvn_widgetregistry>();
        shift_installed.emplace(shift_key);
        host_installed.emplace(host);
        imgui = std::make_unique<kvn_test::imgui_test_context>(display_width, display_height);
        card = &make_card();
    }
    void TearDown() override {
        tracks.clear();
        for (kvn_wptr<kvn_clip>& made : cards) made.destroy_target();
        cards.clear();
        imgui.reset();
        host_installed.reset();
        registry.reset();
        shift_installed.reset();
        (*cfg)->set(kvn_settings::windows_misc_layer_default_fadein, kept_fadein);
        frame_scope.reset();
        preview_test::TearDown();
    }

    // A new card (held by the registry), drawn by every frame from now on.
    shown_clip& make_card() {
        auto* made = new shown_clip(services);
        cards.emplace_back(made);
        return *made;
    }
    // A track of its own whose layers get the layer services.
    kvn_layer_test::fake_track& make_track() {
        tracks.push_back(std::make_unique<kvn_layer_test::fake_track>(layer_services));
        return *tracks.back();
    }
    // A layer of the track showing the card.
    kvn_layer& show_on(kvn_layer_test::fake_track& track, kvn_clip& clip) {
        kvn_layer& layer = track.add_layer();
        layer.set_clip(kvn_wptr<kvn_clip>(&clip));
        return layer;
    }

    // One ImGui frame with the pointer at (x, y) drawing every card.
    void frame(float x, float y, bool left_down) {
        imgui->frame(x, y, left_down, [&] {
            for (const kvn_wptr<kvn_clip>& drawn : cards)
                if (drawn) drawn->draw_live_editor_item(zoom, zoom, origin.x, origin.y);
        });
    }
    // The pointer comes over (x, y), presses and lets go there.
    void click(float x, float y) {
        frame(x, y, false);
        frame(x, y, true);
        frame(x, y, false);
    }

    // The card's child window of that part ("main", "video_preview",
    // "header", "video_widgets", "fx_panel") drawn by the last frame, or
    // null.
    static ImGuiWindow* part(const kvn_clip& clip, const char* name) {
        const std::string wanted = std::to_string(clip.get_id()) + name + "_";
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
            const char* last = std::strrchr(window->Name, '/');
            if (window->Active && last && std::strncmp(last + 1, wanted.c_str(), wanted.size()) == 0) return window;
        }
        return nullptr;
    }
    // A point of the card at (dx, dy) from its top-left corner, as the last
    // frame drew it.
    static ImVec2 on_card(const kvn_clip& clip, float dx, float dy) {
        const ImGuiWindow* main = part(clip, "main");
        return main ? ImVec2(main->Pos.x + dx, main->Pos.y + dy) : ImVec2(-1000.0f, -1000.0f);
    }
    // The header's "-", "+" and the settings panel's arrow, from the last
    // frame (the header is one frame height high).
    static ImVec2 minus_button(const kvn_clip& clip) {
        const float h = ImGui::GetFrameHeight();
        return on_card(clip, 2.0f + card_width(clip) - 3.0f * h, 2.0f + h / 2.0f);
    }
    static ImVec2 plus_button(const kvn_clip& clip) {
        const float h = ImGui::GetFrameHeight();
        return on_card(clip, 2.0f + card_width(clip) - 2.0f * h, 2.0f + h / 2.0f);
    }
    static ImVec2 panel_arrow(const kvn_clip& clip) {
        const float h = ImGui::GetFrameHeight();
        return on_card(clip, 2.0f + card_width(clip) - 1.0f * h, 2.0f + h / 4.0f);
    }
    static float card_width(const kvn_clip& clip) {
        const ImGuiWindow* preview = part(clip, "video_preview");
        return preview ? preview->Size.x + 4.0f : 0.0f;
    }
    // Clicks the settings panel's arrow of the card.
    void expand(const kvn_clip& clip) {
        frame(0.0f, 0.0f, false);
        const ImVec2 arrow = panel_arrow(clip);
        click(arrow.x, arrow.y);
        frame(0.0f, 0.0f, false);
    }

    std::unique_ptr<kvn_test::main_frame_scope> frame_scope;
    std::unique_ptr<kvn_test::scratch_config> cfg;
    int kept_fadein = 0;
    std::unique_ptr<kvn_widgetregistry> registry;
    kvn_fake_shift_key shift_key;
    std::optional<kvn_scoped_install<kvn_shift_key_reader>> shift_installed;
    kvn_layer_test::ctrl_host host;
    std::optional<kvn_scoped_install<kvn_main_layout_host>> host_installed;
    std::unique_ptr<kvn_test::imgui_test_context> imgui;
    card_services services;
    kvn_layer_test::fake_layer_services layer_services;
    std::vector<std::unique_ptr<kvn_layer_test::fake_track>> tracks;
    std::vector<kvn_wptr<kvn_clip>> cards;
    shown_clip* card = nullptr;
    float zoom = 1.0f;
    ImVec2 origin{0.0f, 0.0f};
};

}  // namespace kvn_live_card_test
