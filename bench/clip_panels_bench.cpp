// The clip panels drawn in one headless ImGui frame (no renderer, ImGui's
// own font) over a 1920 x 1080 display, each against as many of ImGui's
// own items laid out alike:
//
// - 50 transport rows of clips with a 1500-frame media, each in a child
//   window of a card's transport size, against 50 child windows of the
//   same items made of ImGui's own: a Button (play), a Combo (mode) and
//   SliderFloats for each of the four fields of the three times, the range
//   bar's position and two keys, and the speed.
// - 10 open Shaders tabs of clips over 500 effect names (a fake effect
//   renderer; the filter on with "blur", so the selected slot lists the
//   clip's own filtered effects), against 10 child windows of ImGui's own
//   Checkbox, InputText and Button (the filter line) and four Button and
//   Combo pairs over the 500 names (the slots).
//
// Goal: the panels at most 1.5 x the ImGui items' time per frame; the
// summary prints the ratio of the medians.
//
// Run under Xvfb (the clips' controls read the DPI scale from the main
// frame). On a machine shared with other work, compare with
// --benchmark_enable_random_interleaving=true and several repetitions.
#include <GL/glew.h>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <array>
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
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_headless_frames.h"
#include "kvn_bench_home.h"
#include "media/cache/kvn_cached_media.h"
#include "support/kvn_fake_clip_services.h"
#include "support/kvn_fake_effect_renderer.h"
#include "support/kvn_fake_media_store.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {

constexpr int row_count = 50;
constexpr int tab_count = 10;
constexpr int effect_count = 500;
constexpr float tab_width = 300.0f;
constexpr float tab_height = 300.0f;
constexpr int columns = 6;
constexpr float row_width = 300.0f;
constexpr float row_height = 110.0f;
constexpr float display_width = 1920.0f;
constexpr float display_height = 1080.0f;

// A movie of 1500 frames of 40 ms that shows nothing.
class panels_media : private kvn_test::fake_media_store, public kvn_cached_media {
public:
    panels_media() : kvn_cached_media(*fake_store_) {
        frame_count = 1500;
        frame_duration = 40.0f;
    }
    int get_media_kind() const override { return kvn_media_kind::movie; }
    bool openVerifyInit(const wxString& /*name*/) override { return true; }
    void loadFrameIntoTexture(unsigned& frame, clip_ref /*clip*/, int /*offset*/) override { frame = 0; }
};

// What the ImGui side edits: one set of values per row.
struct plain_row {
    std::array<float, 4> time{0.0f, 0.0f, 12.0f, 5.0f};
    std::array<float, 4> key_in{0.0f, 0.0f, 6.0f, 0.0f};
    std::array<float, 4> key_out{0.0f, 0.0f, 54.0f, 0.0f};
    float position = 0.3f;
    float range_in = 0.1f;
    float range_out = 0.9f;
    float speed = 1.0f;
    int mode = 1;
};

const std::array<const char*, 7> panels_mode_names{"stop", "loop", "oneshot", "bounce", "jitter", "random", "stop"};

struct panels_rig {
    // The rig's store, as the program's composition owns one.
    kvn_config config{kvn_config::user_file_path()};
    kvn_widgetregistry registry;
    kvn_test::default_clip_services services;
    panels_media media;
    std::vector<std::unique_ptr<kvn_clip>> clips;
    std::vector<std::string> suffixes;
    std::vector<plain_row> plain;
    kvn_test::fake_effect_renderer renderer;
    std::vector<kvn_wptr<kvn_clip>> tab_clips;
    std::vector<std::string> effect_texts;
    std::vector<const char*> effect_items;
    struct plain_tab {
        bool filter_on = true;
        std::array<char, 64> filter{"blur"};
        std::array<int, 4> slots{0, 0, 0, 0};
    };
    std::vector<plain_tab> plain_tabs;

    panels_rig() {
        // Every fifth name has "Blur" in it.
        renderer.names->Add("0-No-Effect");
        for (int i = 1; i < effect_count; ++i)
            renderer.names->Add(wxString::Format(i % 5 == 0 ? "Effect%03d-Blur" : "Effect%03d-Glow", i));
        for (const wxString& name : *renderer.names) effect_texts.emplace_back(name.utf8_str());
        for (const std::string& text : effect_texts) effect_items.push_back(text.c_str());
        services.renderer = &renderer;
        services.store = &config;
        config.set(kvn_settings::windows_misc_clip_shaders_shader_filter, std::string("blur"));
        for (int i = 0; i < tab_count; ++i) {
            auto* clip = new kvn_clip(services);
            tab_clips.emplace_back(clip);
            clip->create_panel_widgets();
            clip->set_shader_filter_enabled(true);
        }
        plain_tabs.resize(tab_count);
        for (int i = 0; i < row_count; ++i) {
            clips.push_back(std::make_unique<kvn_clip>(services));
            clips.back()->set_media(&media, true);
            clips.back()->set_play_mode("loop");
            suffixes.push_back(std::to_string(i));
        }
        plain.resize(row_count);
    }
    ~panels_rig() {
        for (auto& clip : clips) clip->set_media(nullptr, true);
        for (kvn_wptr<kvn_clip>& clip : tab_clips) clip.destroy_target();
        services.renderer = nullptr;
    }
};

panels_rig* rig = nullptr;

kvn_bench_headless_frames* frames = nullptr;

// Child window i of the grid; body draws into it.
void in_cell(int i, const std::string& name, const std::function<void()>& body) {
    const float x = static_cast<float>(i % columns) * (row_width + 4.0f);
    const float y = static_cast<float>(i / columns) * (row_height + 4.0f);
    ImGui::SetCursorPos(ImVec2(x, y));
    ImGui::BeginChild(name.c_str(), ImVec2(row_width, row_height), true);
    body();
    ImGui::EndChild();
}

void draw_transport_rows() {
    for (int i = 0; i < row_count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        in_cell(i, rig->suffixes[index] + "video_widgets",
                [&] { rig->clips[index]->draw_transport(rig->suffixes[index]); });
    }
}

// A time of four fields as ImGui's own sliders, each as wide as "000".
void draw_plain_time(const char* label, std::array<float, 4>& fields) {
    const float width = ImGui::CalcTextSize("000").x;
    ImGui::PushID(label);
    for (int i = 0; i < 4; ++i) {
        ImGui::PushID(i);
        ImGui::SetNextItemWidth(width);
        ImGui::SliderFloat("##field", &fields[static_cast<std::size_t>(i)], 0.0f, 59.0f, "%02.0f");
        ImGui::PopID();
        if (i < 3) ImGui::SameLine();
    }
    ImGui::PopID();
}

// The same controls as a transport row, item for item: the play Button,
// the current time's four fields, the mode Combo, the range bar's
// position and two keys, the key-in and key-out times and the speed.
void draw_plain_row(plain_row& row) {
    const float h = ImGui::GetFrameHeight();
    ImGui::Button("##play", ImVec2(h, h));
    ImGui::SameLine();
    draw_plain_time("time", row.time);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(4.0f * h);
    ImGui::Combo("##mode", &row.mode, panels_mode_names.data(), static_cast<int>(panels_mode_names.size()));
    const float third = (ImGui::GetContentRegionAvail().x - 2.0f * ImGui::GetStyle().ItemSpacing.x) / 3.0f;
    ImGui::SetNextItemWidth(third);
    ImGui::SliderFloat("##range_in", &row.range_in, 0.0f, 1.0f, "");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(third);
    ImGui::SliderFloat("##position", &row.position, 0.0f, 1.0f, "");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(third);
    ImGui::SliderFloat("##range_out", &row.range_out, 0.0f, 1.0f, "");
    draw_plain_time("keyin", row.key_in);
    ImGui::SameLine();
    draw_plain_time("keyout", row.key_out);
    ImGui::SliderFloat("Speed", &row.speed, -5.0f, 5.0f, "%.4f");
}

void draw_plain_rows() {
    for (int i = 0; i < row_count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        in_cell(i, "plain" + rig->suffixes[index], [&] { draw_plain_row(rig->plain[index]); });
    }
}

// Child window i of the tabs' grid; body draws into it.
void in_tab_cell(int i, const std::string& name, const std::function<void()>& body) {
    const float x = static_cast<float>(i % 5) * (tab_width + 4.0f);
    const float y = static_cast<float>(i / 5) * (tab_height + 4.0f);
    ImGui::SetCursorPos(ImVec2(x, y));
    ImGui::BeginChild(name.c_str(), ImVec2(tab_width, tab_height), true);
    body();
    ImGui::EndChild();
}

void draw_shaders_tabs() {
    for (int i = 0; i < tab_count; ++i) {
        kvn_clip* clip = rig->tab_clips[static_cast<std::size_t>(i)].target();
        in_tab_cell(i, "tab" + std::to_string(i), [&] { clip->draw_shaders_tab(std::to_string(i)); });
    }
}

void draw_plain_tab(panels_rig::plain_tab& tab) {
    ImGui::Checkbox("Filter Shaders", &tab.filter_on);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(80.0f);
    ImGui::InputText("##filter", tab.filter.data(), tab.filter.size());
    ImGui::SameLine();
    ImGui::Button("x");
    for (std::size_t slot = 0; slot < tab.slots.size(); ++slot) {
        ImGui::PushID(static_cast<int>(slot));
        ImGui::Button("1");
        ImGui::SameLine();
        ImGui::Combo("##slot", &tab.slots[slot], rig->effect_items.data(), static_cast<int>(rig->effect_items.size()));
        ImGui::PopID();
    }
}

void draw_plain_tabs() {
    for (int i = 0; i < tab_count; ++i)
        in_tab_cell(i, "plain_tab" + std::to_string(i),
                    [&] { draw_plain_tab(rig->plain_tabs[static_cast<std::size_t>(i)]); });
}

void BM_TransportRows(benchmark::State& state) {
    for (auto _ : state) frames->draw_frame(draw_transport_rows);
}
void BM_PlainTransportRows(benchmark::State& state) {
    for (auto _ : state) frames->draw_frame(draw_plain_rows);
}
BENCHMARK(BM_TransportRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTransportRows)->Unit(benchmark::kMicrosecond);
void BM_ShadersTabs(benchmark::State& state) {
    for (auto _ : state) frames->draw_frame(draw_shaders_tabs);
}
void BM_PlainShadersTabs(benchmark::State& state) {
    for (auto _ : state) frames->draw_frame(draw_plain_tabs);
}
BENCHMARK(BM_ShadersTabs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainShadersTabs)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    throwaway_home home("kvn_bench_clip_panels");
    if (!home.ok() || !start_bench_toolkit(argc, argv, "kvn_bench_clip_panels")) return 1;
    bench_gl_window window;
    if (!window.open("clip panels")) {
        std::fprintf(stderr, "kvn_bench_clip_panels: no GL context\n");
        return 1;
    }
    kvn_shell::set_main_windows(window.frame, nullptr);
    {
        kvn_bench_headless_frames made_frames("clip panels", display_width, display_height);
        frames = &made_frames;
        panels_rig made;
        rig = &made;
        made_frames.draw_frame(draw_transport_rows);  // the windows exist before the timing
        made_frames.draw_frame(draw_plain_rows);
        made_frames.draw_frame(draw_shaders_tabs);
        made_frames.draw_frame(draw_plain_tabs);
        benchmark::RunSpecifiedBenchmarks();
        std::printf("\n");
        made_frames.report_ratio("50 transport rows", draw_transport_rows, "ImGui's own items", draw_plain_rows, 1.5);
        made_frames.report_ratio("10 Shaders tabs over 500 effects", draw_shaders_tabs, "ImGui's own items",
                                 draw_plain_tabs, 1.5);
        rig = nullptr;
        frames = nullptr;
    }
    kvn_shell::set_main_windows(nullptr, nullptr);
    window.close();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
