/*
 * Turns ImGui's finished draw data into GL calls. Under one saved GL state it walks the draw lists
 * in order; for each it first draws the placeholder of the owning window, then runs the commands,
 * which are either callbacks or clipped triangles. The placeholder depth is shared by the whole
 * walk: it is reset before the first list and raised by each list and callback, so the depth order
 * follows the drawing order.
 */
#include "imgui/backend/kvn_imgui_render.h"

#include <GL/glew.h>

#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/report/kvn_report.h"
#include "imgui/backend/kvn_imgui_gl_state.h"
#include "imgui/backend/kvn_imgui_placeholders.h"

namespace {

// The z translation of the next placeholder: windows drawn later lie nearer.
float imgui_placeholder_depth = 0.0f;
// The step is added before use, so the first list's placeholder lies at 0.5101. If that list holds
// one callback, the next list's lies at 0.5101 + 0.01 + 0.0001 = 0.5202.
constexpr float first_placeholder_depth = 0.51f;
constexpr float depth_step_per_list = 0.0001f;
constexpr float depth_step_per_callback = 0.01f;

using window_map = std::map<std::string_view, const ImGuiWindow*>;

// Every window the library knows, by its full name.
window_map windows_by_name() {
    // The keys are views into the windows' own name strings, so the map must not outlive the
    // windows; it is built anew for each render.
    window_map windows;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) windows.emplace(window->Name, window);
    return windows;
}

// Position, texture coordinate and colour are interleaved in each vertex, hence the common stride.
// The addresses are client memory, which GL takes as such only while no array buffer is bound.
void point_arrays_into(const ImDrawList& list) {
    const auto* vertices = reinterpret_cast<const char*>(list.VtxBuffer.Data);
    kvn_gl.VertexPointer(2, GL_FLOAT, sizeof(ImDrawVert), vertices + offsetof(ImDrawVert, pos));
    kvn_gl.TexCoordPointer(2, GL_FLOAT, sizeof(ImDrawVert), vertices + offsetof(ImDrawVert, uv));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ImDrawVert), vertices + offsetof(ImDrawVert, col));
}

// Callbacks draw the program's own GL widgets inside ImGui windows; one that
// fails must not stop the rest of the frame.
void run_callback(const ImDrawList& list, const ImDrawCmd& command) {
    try {
        command.UserCallback(&list, &command);
    } catch (const std::exception& e) {
        log_info_once(std::string("ImGui draw callback failed: ") + e.what());
    }
}

void draw_elements(const ImDrawList& list, const ImDrawCmd& command, const ImDrawData& draw_data,
                   int framebuffer_height) {
    const ImVec2 offset = draw_data.DisplayPos;
    const ImVec2 scale = draw_data.FramebufferScale;
    // ClipRect holds left, top, right and bottom in display coordinates. With DisplayPos.x 10 and
    // scale 2, a clip from 110 to 210 becomes 200 to 400 in the framebuffer.
    const ImVec2 clip_min((command.ClipRect.x - offset.x) * scale.x, (command.ClipRect.y - offset.y) * scale.y);
    const ImVec2 clip_max((command.ClipRect.z - offset.x) * scale.x, (command.ClipRect.w - offset.y) * scale.y);
    // Nothing would be visible, and GL rejects a negative scissor width or height.
    if (clip_min.x >= clip_max.x || clip_min.y >= clip_max.y) return;
    // Callbacks may have left depth testing on.
    kvn_gl.Disable(GL_DEPTH_TEST);
    // GL counts the scissor box from the bottom: in a framebuffer 600 high, a clip from 50 to 150
    // starts at 600 - 150 = 450 and is 100 high.
    kvn_gl.Scissor(static_cast<GLint>(clip_min.x),
                   static_cast<GLint>(static_cast<float>(framebuffer_height) - clip_max.y),
                   static_cast<GLsizei>(clip_max.x - clip_min.x), static_cast<GLsizei>(clip_max.y - clip_min.y));
    kvn_gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(command.GetTexID())));
    // Ties the index type to GL_UNSIGNED_SHORT below; a build with 32-bit indices stops here
    // instead of drawing garbage.
    static_assert(sizeof(ImDrawIdx) == 2, "ImGui's draw indices are 16-bit");
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.ElemCount), GL_UNSIGNED_SHORT,
                   list.IdxBuffer.Data + command.IdxOffset);
}

void draw_list(const ImDrawList& list, const ImDrawData& draw_data, const window_map& windows, int framebuffer_width,
               int framebuffer_height) {
    imgui_placeholder_depth += depth_step_per_list;
    point_arrays_into(list);
    // The background and foreground lists belong to no window.
    if (list._OwnerName) {
        const auto window = windows.find(list._OwnerName);
        // A hidden window gets no placeholder, so it cannot take the mouse; the list's commands
        // run either way.
        if (window != windows.end() && !window->second->Hidden) {
            imgui_draw_placeholder(window->second->Name, *window->second, draw_data.DisplaySize,
                                   imgui_placeholder_depth);
        }
    }
    for (const ImDrawCmd& command : list.CmdBuffer) {
        if (command.UserCallback) {
            // This value is a marker and not a function that can be called, so it must be caught
            // before run_callback.
            if (command.UserCallback == ImDrawCallback_ResetRenderState) {
                imgui_setup_render_state(draw_data, framebuffer_width, framebuffer_height);
            } else {
                run_callback(list, command);
            }
            imgui_placeholder_depth += depth_step_per_callback;
        } else {
            draw_elements(list, command, draw_data, framebuffer_height);
        }
    }
}

}  // namespace

void imgui_render_draw_data(ImDrawData* draw_data) {
    if (!draw_data) return;
    const auto framebuffer_width = static_cast<int>(draw_data->DisplaySize.x * draw_data->FramebufferScale.x);
    const auto framebuffer_height = static_cast<int>(draw_data->DisplaySize.y * draw_data->FramebufferScale.y);
    // A canvas without area returns before any GL state is touched.
    if (framebuffer_width == 0 || framebuffer_height == 0) return;

    // Declared before the setup so that it saves the caller's state; its destructor restores that
    // on leaving, also when an exception passes through.
    const imgui_gl_state saved;
    imgui_setup_render_state(*draw_data, framebuffer_width, framebuffer_height);
    const window_map windows = windows_by_name();
    imgui_placeholder_depth = first_placeholder_depth;
    for (int n = 0; n < draw_data->CmdListsCount; ++n) {
        draw_list(*draw_data->CmdLists[n], *draw_data, windows, framebuffer_width, framebuffer_height);
    }
}
