// 200 clip cards of the Live Editor drawn in one headless ImGui frame (no
// renderer, ImGui's own font) against 200 child windows of one ImGui::Image
// each, laid out alike at zoom 0.5 over a 1920 x 1080 display. The cards'
// clips have no media and no layer (each renders its black picture itself).
// Goal: the cards at most 1.5 x the child windows' time per frame; the
// summary prints the ratio of the medians.
//
// Run under Xvfb: the cards' clips render with a GL context current. On a
// machine shared with other work, compare with
// --benchmark_enable_random_interleaving=true and several repetitions.
#include <GL/glew.h>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "clips/kvn_clip.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_headless_frames.h"
#include "kvn_bench_home.h"
#include "support/kvn_fake_clip_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {

constexpr int card_count = 200;
constexpr int columns = 20;
constexpr float zoom = 0.5f;
constexpr float card_side = 150.0f;  // 300 x zoom at DPI scale 1
constexpr float display_width = 1920.0f;
constexpr float display_height = 1080.0f;

struct cards_rig {
    kvn_widgetregistry registry;
    kvn_test::default_clip_services services;
    std::vector<std::unique_ptr<kvn_clip>> clips;
    std::vector<std::string> child_names;

    cards_rig() {
        for (int i = 0; i < card_count; ++i) {
            clips.push_back(std::make_unique<kvn_clip>(services));
            const float x = static_cast<float>(i % columns) * (card_side + 4.0f);
            const float y = static_cast<float>(i / columns) * (card_side + 4.0f);
            clips.back()->set_canvas_position(std::pair<float, float>{x / zoom, y / zoom});
            child_names.push_back("child" + std::to_string(i));
        }
    }
};

cards_rig* rig = nullptr;

kvn_bench_headless_frames* frames = nullptr;

void draw_cards() {
    for (const auto& clip : rig->clips) clip->draw_live_editor_item(zoom, zoom, 0.0f, 0.0f);
}

void draw_children() {
    const ImTextureID texture = nullptr;
    for (int i = 0; i < card_count; ++i) {
        const auto [x, y] = rig->clips[static_cast<std::size_t>(i)]->get_canvas_position();
        ImGui::SetCursorPos(ImVec2(x * zoom, y * zoom));
        ImGui::BeginChild(rig->child_names[static_cast<std::size_t>(i)].c_str(), ImVec2(card_side, card_side), true);
        ImGui::Image(texture, ImVec2(card_side - 4.0f, card_side - 4.0f));
        ImGui::EndChild();
    }
}

void BM_LiveCards(benchmark::State& state) {
    for (auto _ : state) frames->draw_frame(draw_cards);
}
void BM_ImageChildren(benchmark::State& state) {
    for (auto _ : state) frames->draw_frame(draw_children);
}
BENCHMARK(BM_LiveCards)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageChildren)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    throwaway_home home("kvn_bench_live_cards");
    if (!home.ok() || !start_bench_toolkit(argc, argv, "kvn_bench_live_cards")) return 1;
    bench_gl_window window;
    if (!window.open("live cards")) {
        std::fprintf(stderr, "kvn_bench_live_cards: no GL context\n");
        return 1;
    }
    // The cards take the DPI scale and their label from the main frame.
    kvn_shell::set_main_windows(window.frame, nullptr);
    {
        kvn_bench_headless_frames made_frames("live editor", display_width, display_height);
        frames = &made_frames;
        cards_rig made;
        rig = &made;
        made_frames.draw_frame(draw_cards);  // the windows exist before the timing
        made_frames.draw_frame(draw_children);
        benchmark::RunSpecifiedBenchmarks();
        std::printf("\n");
        made_frames.report_ratio("200 cards", draw_cards, "200 image children", draw_children, 1.5);
        rig = nullptr;
        frames = nullptr;
    }
    kvn_shell::set_main_windows(nullptr, nullptr);
    window.close();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
