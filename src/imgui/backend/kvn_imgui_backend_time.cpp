// The per-frame time and cursor update of the toolkit backend.
#include <wx/cursor.h>
#include <wx/window.h>

#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_backend.h"
#include "imgui/backend/kvn_imgui_backend_data.h"
#include "imgui/backend/kvn_imgui_cursor_choice.h"

namespace {

// Measures each frame on the engine clock for ImGui, then applies the mouse cursor. This runs
// before ImGui::NewFrame, so the cursor request it reads is the one the previous frame left. The
// record carries the last time and cursor_set from one frame to the next.
constexpr double first_frame_seconds = 1.0 / 60.0;
constexpr double shortest_frame_seconds = 0.001;

void update_cursor(t_imgui_wx_backend_data& data) {
    const ImGuiIO& io = ImGui::GetIO();
    if (io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange) return;
    const ImGuiMouseCursor requested = ImGui::GetMouseCursor();
    switch (imgui_choose_cursor(requested, io.MouseDrawCursor, data.cursor_set)) {
        case imgui_cursor_action::leave_alone: return;
        case imgui_cursor_action::hide: wxSetCursor(wxNullCursor); return;
        case imgui_cursor_action::set_cursor:
            // The index is in range because imgui_choose_cursor answers hide for values outside
            // the table, such as ImGuiMouseCursor_None (-1).
            set_main_frame_cursor(*data.cursors[static_cast<std::size_t>(requested)], false);
            data.cursor_set = requested != ImGuiMouseCursor_Arrow;
            return;
    }
}

}  // namespace

imgui_cursor_action imgui_choose_cursor(ImGuiMouseCursor requested, bool imgui_draws_cursor, bool cursor_set) {
    if (imgui_draws_cursor || requested < ImGuiMouseCursor_Arrow || requested >= ImGuiMouseCursor_COUNT)
        return imgui_cursor_action::hide;
    // After a hand cursor the first arrow request is still set, which clears cursor_set; further
    // arrow requests then leave the cursor to the rest of the program.
    if (requested == ImGuiMouseCursor_Arrow && !cursor_set) return imgui_cursor_action::leave_alone;
    return imgui_cursor_action::set_cursor;
}

void imgui_wx_backend_update_time() {
    t_imgui_wx_backend_data* data = imgui_wx_backend_data();
    if (!data) return;
    ImGuiIO& io = ImGui::GetIO();

    const double now = static_cast<double>(kvn_shell::engine_time_ms()) * 0.001;
    double delta = data->last_time > 0.0 ? now - data->last_time : first_frame_seconds;
    // Two readings in the same millisecond give 0, which becomes 0.001: ImGui requires a positive
    // step, and imgui_render skips a frame whose DeltaTime is 0.
    if (delta <= 0.0) delta = shortest_frame_seconds;
    io.DeltaTime = static_cast<float>(delta);
    data->last_time = now;

    update_cursor(*data);
}
