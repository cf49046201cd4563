// Headless ImGui frames for benchmarks of the program's ImGui items: a
// context over a display of a given size (ImGui's own font, no renderer),
// one frame drawing items into a window that covers the display, and the
// comparison of two ways of drawing as the median of interleaved medians,
// so both sides see the same machine load.
#pragma once
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "foundation/system/kvn_shell_state.h"

class kvn_bench_headless_frames {
public:
    using items_fn = std::function<void()>;

    kvn_bench_headless_frames(const char* window_name, float width, float height)
        : window_name_(window_name), width_(width), height_(height) {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        io.MousePos = ImVec2(40, 40);
        unsigned char* pixels = nullptr;
        int font_width = 0;
        int font_height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &font_width, &font_height);
    }
    ~kvn_bench_headless_frames() { ImGui::DestroyContext(); }
    kvn_bench_headless_frames(const kvn_bench_headless_frames&) = delete;
    kvn_bench_headless_frames& operator=(const kvn_bench_headless_frames&) = delete;

    // One frame drawing the items into a window over the display.
    void draw_frame(const items_fn& items) const {
        kvn_shell::advance_frame_counter();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(width_, height_));
        ImGui::Begin(window_name_, nullptr, ImGuiWindowFlags_NoDecoration);
        items();
        ImGui::End();
        ImGui::Render();
    }

    // The median time of runs frames, in seconds.
    double median_frame_seconds(const items_fn& items, int runs) const {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            const auto start = std::chrono::steady_clock::now();
            draw_frame(items);
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

    // Prints what, both frame times and their ratio against the goal.
    void report_ratio(const char* what, const items_fn& ours, const char* reference_name, const items_fn& reference,
                      double goal) const {
        std::vector<double> our_times;
        std::vector<double> reference_times;
        for (int round = 0; round < 5; ++round) {
            our_times.push_back(median_frame_seconds(ours, 51));
            reference_times.push_back(median_frame_seconds(reference, 51));
        }
        std::sort(our_times.begin(), our_times.end());
        std::sort(reference_times.begin(), reference_times.end());
        const double our_time = our_times[our_times.size() / 2];
        const double reference_time = reference_times[reference_times.size() / 2];
        std::printf("%s: %.1f us a frame, %s: %.1f us, ratio %.2f (goal: at most %.1f)\n", what, our_time * 1e6,
                    reference_name, reference_time * 1e6, our_time / reference_time, goal);
    }

private:
    const char* window_name_;
    float width_;
    float height_;
};
