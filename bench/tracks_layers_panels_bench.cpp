// The Tracks and Layers panels in one headless ImGui frame (no renderer,
// ImGui's own font) over a 1920 x 1080 display, each against as many of
// ImGui's own items laid out alike:
//
// - the tracks grid of 16 tracks (each cell a framed child window with the
//   fader, the picture, the crossfade toggle and the wipe choice), against
//   16 child windows of a VSliderFloat, an Image, a Checkbox and a Combo
//   over the same wipe names;
// - the layer list of the active track with 32 occupied slots (each row a
//   child window with the picture and the chain toggle, in the reorderable
//   list), against 32 rows of one Image each.
//
// Goal: the panels at most 1.5 x the ImGui items' time per frame; the
// summary prints the ratio of the medians.
//
// Run under Xvfb: the tracks read the layer count with a GL context, the
// chain toggles draw from the skin picture.
#include <GL/glew.h>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "clips/kvn_clip.h"
#include "clips/layers/kvn_layermanager.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/gldraw/kvn_texture_pool.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_headless_frames.h"
#include "kvn_bench_home.h"
#include "support/kvn_fake_clip_services.h"
#include "support/kvn_fake_track_services.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/skin/kvn_skin_atlas.h"

namespace {

constexpr int tracks_track_count = 16;
constexpr int tracks_layer_count = 32;
constexpr float tracks_display_width = 1920.0f;
constexpr float tracks_display_height = 1080.0f;
// The list's column, as in a Layers panel beside its view.
constexpr float tracks_list_width = 160.0f;

struct tracks_bench_services : kvn_test::default_track_services {
    std::pair<int, int> render_size() override { return {1920, 1080}; }
};

// Plain GL textures in place of the media cache's pool.
class tracks_bench_pool : public kvn_texture_pool_service {
public:
    GLuint acquire(int width, int height, int, int, GLenum internal_format) override {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal_format), width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }
    void release(GLuint texture) override { glDeleteTextures(1, &texture); }
};

// What ImGui's own cells edit.
struct tracks_plain_cell {
    float fader = 1.0f;
    bool crossfade = false;
    int wipe = 0;
};

struct tracks_rig {
    kvn_config config{kvn_config::user_file_path()};
    kvn_widgetregistry registry;
    tracks_bench_services services;
    kvn_test::default_clip_services clip_services;
    tracks_bench_pool pool;
    kvn_texture_pool_registration pool_registration{pool};
    std::unique_ptr<kvn_skin_atlas> atlas;
    std::unique_ptr<kvn_scoped_install<kvn_skin_atlas>> atlas_installed;
    std::unique_ptr<kvn_trackmanager> tracks;
    std::unique_ptr<kvn_layermanager> layers;
    std::vector<std::unique_ptr<kvn_clip>> clips;
    std::vector<std::string> wipe_texts;
    std::vector<const char*> wipe_items;
    std::vector<tracks_plain_cell> plain_cells;

    tracks_rig() {
        services.store = &config;
        clip_services.store = &config;
        config.set(kvn_settings::windows_misc_track_count, tracks_track_count);
        config.set(kvn_settings::windows_misc_layer_count, tracks_layer_count);
        kvn_layermanager::forget_layer_count();
        atlas = std::make_unique<kvn_skin_atlas>();
        atlas_installed = std::make_unique<kvn_scoped_install<kvn_skin_atlas>>(*atlas);
        tracks = std::make_unique<kvn_trackmanager>(services);
        layers = std::make_unique<kvn_layermanager>(services, *tracks);
        tracks->select_track(0);
        for (int slot = 0; slot < kvn_layermanager::layer_count(); ++slot) {
            clips.push_back(std::make_unique<kvn_clip>(clip_services));
            tracks->place_clip(kvn_wptr<kvn_clip>(clips.back().get()), 0, slot);
        }
        for (const wxString& name : tracks->get_wipe_mode_names()) wipe_texts.emplace_back(name.utf8_str());
        for (const std::string& text : wipe_texts) wipe_items.push_back(text.c_str());
        plain_cells.resize(tracks_track_count);
    }
    ~tracks_rig() {
        layers.reset();
        tracks.reset();
        clips.clear();
        atlas_installed.reset();
        atlas.reset();
    }
};

tracks_rig* rig = nullptr;
kvn_bench_headless_frames* frames = nullptr;

void tracks_draw_grid() { rig->tracks->draw_tracks_grid(); }

// The grid's cells as ImGui's own items: 4 x 4 framed child windows of the
// same size, each with a vertical slider, an image, a check box and a combo.
void tracks_draw_plain_grid() {
    const ImVec2 room = ImGui::GetContentRegionAvail();
    const float width = room.x / 4.0f;
    const float height = room.y / 4.0f;
    const float s = ImGui::GetFrameHeight() + ImGui::GetStyle().FramePadding.y;
    for (int i = 0; i < tracks_track_count; ++i) {
        tracks_plain_cell& cell = rig->plain_cells[static_cast<std::size_t>(i)];
        if (i % 4 != 0) ImGui::SameLine();
        ImGui::BeginChild(("plain_track_" + std::to_string(i)).c_str(), ImVec2(width - 8.0f, height - 8.0f), true,
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
        const float p = ImGui::GetContentRegionAvail().x - s - ImGui::GetStyle().ItemSpacing.x;
        const float q = p * 1080.0f / 1920.0f;
        ImGui::VSliderFloat("##fader", ImVec2(s, q), &cell.fader, 0.0f, 1.0f, "");
        ImGui::SameLine();
        ImGui::Image(nullptr, ImVec2(p, q), ImVec2(0, 1), ImVec2(1, 0));
        ImGui::Checkbox("##fade", &cell.crossfade);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(p);
        ImGui::Combo("##wipe", &cell.wipe, rig->wipe_items.data(), static_cast<int>(rig->wipe_items.size()));
        ImGui::EndChild();
    }
}

void tracks_draw_list() {
    ImGui::BeginChild("list", ImVec2(tracks_list_width, 0.0f), false, ImGuiWindowFlags_AlwaysVerticalScrollbar);
    rig->layers->draw_layer_list();
    ImGui::EndChild();
}

// The rows as ImGui's own images, as wide and high as the list's rows.
void tracks_draw_plain_list() {
    ImGui::BeginChild("plain_list", ImVec2(tracks_list_width, 0.0f), false, ImGuiWindowFlags_AlwaysVerticalScrollbar);
    const float width = ImGui::GetContentRegionAvail().x;
    for (int i = 0; i < kvn_layermanager::layer_count(); ++i) {
        ImGui::PushID(i);
        ImGui::Image(nullptr, ImVec2(width, width * 0.65f));
        ImGui::PopID();
    }
    ImGui::EndChild();
}

void BM_TracksGrid(benchmark::State& state) {
    for (auto _ : state) frames->draw_frame(tracks_draw_grid);
}
void BM_PlainTracksGrid(benchmark::State& state) {
    for (auto _ : state) frames->draw_frame(tracks_draw_plain_grid);
}
void BM_LayerList(benchmark::State& state) {
    for (auto _ : state) frames->draw_frame(tracks_draw_list);
}
void BM_PlainLayerList(benchmark::State& state) {
    for (auto _ : state) frames->draw_frame(tracks_draw_plain_list);
}
BENCHMARK(BM_TracksGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTracksGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLayerList)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    throwaway_home home("kvn_bench_tracks_layers_panels");
    if (!home.ok() || !start_bench_toolkit(argc, argv, "kvn_bench_tracks_layers_panels")) return 1;
    bench_gl_window window;
    if (!window.open("tracks and layers panels")) {
        std::fprintf(stderr, "kvn_bench_tracks_layers_panels: no GL context\n");
        return 1;
    }
    kvn_shell::set_main_windows(window.frame, nullptr);
    {
        // The snippet files and the skin picture.
        kvn_test::scoped_cwd program(KVN_BENCH_PROGRAM_FOLDER);
        kvn_bench_headless_frames made_frames("tracks and layers panels", tracks_display_width, tracks_display_height);
        frames = &made_frames;
        tracks_rig made;
        rig = &made;
        std::printf("%d tracks, %d layer slots\n", made.tracks->track_count(), kvn_layermanager::layer_count());
        for (int i = 0; i < 3; ++i) {  // the windows exist before the timing
            made_frames.draw_frame(tracks_draw_grid);
            made_frames.draw_frame(tracks_draw_plain_grid);
            made_frames.draw_frame(tracks_draw_list);
            made_frames.draw_frame(tracks_draw_plain_list);
        }
        benchmark::RunSpecifiedBenchmarks();
        std::printf("\n");
        made_frames.report_ratio("16 track cells", tracks_draw_grid, "ImGui's own items", tracks_draw_plain_grid, 1.5);
        made_frames.report_ratio("32 layer rows", tracks_draw_list, "ImGui's own images", tracks_draw_plain_list, 1.5);
        rig = nullptr;
        frames = nullptr;
    }
    kvn_shell::set_main_windows(nullptr, nullptr);
    window.close();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
