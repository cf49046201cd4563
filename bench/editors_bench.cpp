// The program's value sliders and faders against ImGui's own SliderFloat:
// one headless ImGui frame (no renderer, ImGui's own font) drawing 200 value
// sliders and 50 faders (with meter and peak hold), or 250 library sliders,
// in a window, a few of them hovered. Goal: the program's items at most
// 1.5 x the library sliders' CPU time per frame; the program's horizontal
// slider (kvn_imgui_slider_float) is measured beside them.
//
// On a machine shared with other work, compare with
// --benchmark_enable_random_interleaving=true and several repetitions.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <array>
#include <cstdio>
#include <functional>

#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "imgui/values/kvn_imgui_fader.h"
#include "imgui/values/kvn_imgui_value_sliders.h"

namespace {

constexpr int value_slider_count = 200;
constexpr int fader_count = 50;
constexpr int slider_count = value_slider_count + fader_count;
constexpr int columns = 50;

std::array<float, slider_count> values{};
std::array<float, slider_count> peaks{};
std::array<char[16], slider_count> labels{};

void make_context() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1920, 1080);
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = ImVec2(30, 60);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    for (int i = 0; i < slider_count; ++i) {
        values[i] = static_cast<float>(i) / slider_count;
        std::snprintf(labels[i], sizeof labels[i], "##s%d", i);
    }
}

// One frame of 250 items, laid out in rows of 50.
void draw_frame(const std::function<void(int)>& item) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1920, 1080));
    ImGui::Begin("sliders", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::PushItemWidth(40.0f);
    for (int i = 0; i < slider_count; ++i) {
        if (i % columns != 0) ImGui::SameLine();
        item(i);
    }
    ImGui::PopItemWidth();
    ImGui::End();
    ImGui::Render();
}

void bm_value_slider(benchmark::State& state) {
    const auto item = [](int i) {
        if (i < value_slider_count) {
            kvn_imgui_value_slider(labels[i], ImVec2(40, 200), &values[i], 0.0f, 1.0f, "%.2f", 0, i % 2 == 0);
        } else {
            kvn_imgui_fader(labels[i], ImVec2(20, 200), &values[i], values[i], &peaks[i], 0.0f, 1.0f, nullptr);
        }
    };
    for (auto _ : state) draw_frame(item);
}

void bm_library_slider(benchmark::State& state) {
    const auto item = [](int i) { ImGui::SliderFloat(labels[i], &values[i], 0.0f, 1.0f, "%.2f"); };
    for (auto _ : state) draw_frame(item);
}

void bm_own_slider_float(benchmark::State& state) {
    const auto item = [](int i) { kvn_imgui_slider_float(labels[i], &values[i], 0.0f, 1.0f, "%.2f", 0); };
    for (auto _ : state) draw_frame(item);
}

BENCHMARK(bm_value_slider)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_library_slider)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_own_slider_float)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    make_context();
    benchmark::RunSpecifiedBenchmarks();
    ImGui::DestroyContext();
    benchmark::Shutdown();
    return 0;
}
