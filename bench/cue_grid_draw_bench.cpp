// The cue grid's table of 20 columns by 200 cues drawn in one headless
// ImGui frame (no renderer, ImGui's own font) over a 1920 x 1080 display,
// against an ImGui table of the same size whose cells are plain Buttons
// with the cells' labels, built through a list clipper. Goal: the grid at
// most 1.5 x the plain table's time per frame; the summary prints the
// ratio of the medians.
//
// Run under Xvfb (the cells are text buttons, which read the DPI scale
// from the main frame).
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kvn_bench_headless_frames.h"
#include "kvn_bench_playlist_main.h"
#include "kvn_bench_playlist_services.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "widgets/kvn_app_context.h"

namespace {

constexpr std::uint32_t grid_columns = 20;
constexpr std::uint32_t grid_cues = 200;

// ImGui's own table of buttons: a comment column and the cell columns,
// only the visible rows built.
void draw_plain_table(const std::vector<std::string>& labels) {
    const float line = ImGui::GetTextLineHeightWithSpacing();
    if (!ImGui::BeginTable("plain_table", static_cast<int>(grid_columns) + 1,
                           ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY | ImGuiTableFlags_Resizable)) {
        return;
    }
    ImGui::TableSetupColumn("##comment", ImGuiTableColumnFlags_WidthFixed, 5.5f * line);
    for (std::uint32_t column = 0; column < grid_columns; ++column) {
        ImGui::TableSetupColumn(labels[column].c_str(), ImGuiTableColumnFlags_WidthFixed, 11.0f * line);
    }
    ImGuiListClipper rows;
    rows.Begin(static_cast<int>(grid_cues));
    while (rows.Step()) {
        for (int row = rows.DisplayStart; row < rows.DisplayEnd; ++row) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::PushID(row);
            ImGui::Button(labels[grid_columns + static_cast<std::size_t>(row)].c_str(), ImVec2(-1.0f, 0.0f));
            for (std::uint32_t column = 0; column < grid_columns; ++column) {
                ImGui::TableNextColumn();
                ImGui::PushID(static_cast<int>(column));
                ImGui::Button("None", ImVec2(-1.0f, 48.0f));
                ImGui::PopID();
            }
            ImGui::PopID();
        }
    }
    ImGui::EndTable();
}

void run_frames(kvn_bench_playlist_services& services);

void run_comparison() {
    kvn_bench_playlist_services services;
    services.config().set_int("/windows/misc/playlistgrid", "cols", static_cast<int>(grid_columns));
    services.config().set_int("/windows/misc/playlistgrid", "cues", static_cast<int>(grid_cues));
    // The undo history's limit is read from the installed store.
    kvn_config* previous = kvn_app_context::current().install(&services.config());
    run_frames(services);
    kvn_app_context::current().install(previous);
}

void run_frames(kvn_bench_playlist_services& services) {
    kvn_bench_headless_frames frames("cue_grid", 1920.0f, 1080.0f);
    kvn_playlist playlist(services);
    kvn_playlistcontainer& grid = playlist.grid(0);
    std::vector<std::string> labels;
    for (std::uint32_t column = 0; column < grid_columns; ++column) labels.push_back("##c" + std::to_string(column));
    for (std::uint32_t cue = 0; cue < grid_cues; ++cue) labels.push_back(std::to_string(cue + 1));
    const auto ours = [&] { grid.draw_table(); };
    const auto plain = [&] { draw_plain_table(labels); };
    // A first frame of each lays out the windows and tables.
    frames.draw_frame(ours);
    frames.draw_frame(plain);
    frames.report_ratio("cue grid 20 x 200", ours, "ImGui table of Buttons", plain, 1.5);
    const auto toolbar = [&] { playlist.draw_toolbar(); };
    std::printf("a frame of the toolbar above the grid alone: %.1f us\n",
                frames.median_frame_seconds(toolbar, 51) * 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    return kvn_bench_playlist_main(argc, argv, "kvn_bench_cue_grid_draw", run_comparison);
}
