// The life of the process's ImGui context and the order of one ImGui frame.
#include <string>

#include <imgui.h>
#include <imgui_internal.h>
#include <wx/glcanvas.h>
#include <wx/window.h>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/math/kvn_float_compare.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_backend.h"
#include "imgui/backend/kvn_imgui_binding.h"
#include "imgui/backend/kvn_imgui_core.h"
#include "imgui/backend/kvn_imgui_font_texture.h"
#include "imgui/backend/kvn_imgui_fonts.h"
#include "imgui/backend/kvn_imgui_render.h"
#include "imgui/backend/kvn_imgui_settings_file.h"
#include "imgui/backend/kvn_imgui_style.h"
#include "imgui/docking/kvn_dock_layer.h"
#include "imgui/items/kvn_imgui_popup_request.h"

namespace {

wxWindow* imgui_canvas = nullptr;

// ImGui keeps only a pointer to the settings file's name: the text lives
// here for the whole life of the context.
std::string& settings_file_storage() {
    static std::string path;
    return path;
}

// The font texture is made on the main canvas: the shell's shared context
// is made current there when both exist (they do while the program runs);
// otherwise the caller's current context is used.
void make_main_canvas_current() {
    wxGLContext* context = kvn_shell::shared_gl_context();
    auto* canvas = dynamic_cast<wxGLCanvas*>(imgui_canvas);
    if (context && canvas) context->SetCurrent(*canvas);
}

// A frame that an exception ended early left ImGui's frame open, with its
// windows begun: they are closed before the next frame begins, which the
// library would otherwise refuse by stopping the program.
void end_abandoned_frame() {
    if (!ImGui::GetCurrentContext()->WithinFrameScope) return;
    ImGui::ErrorCheckEndFrameRecover(nullptr, nullptr);
    ImGui::EndFrame();
}

}  // namespace

bool imgui_init(wxWindow* main_canvas) {
    // The library's check of its version and structure layouts (16-bit
    // draw indices); it stops the program itself on a mismatch.
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // The dock layer's records are read with the settings file.
    kvn_dock_layer::current();
    ImGuiIO& io = ImGui::GetIO();
    settings_file_storage() = imgui_settings_file_path();
    io.IniFilename = settings_file_storage().c_str();
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors | ImGuiBackendFlags_HasSetMousePos;

    imgui_canvas = main_canvas;
    imgui_wx_backend_init(main_canvas);
    // The draw-data renderer of the main canvas fills the renderer's role.
    io.BackendRendererName = "imgui_impl_opengl2";

    imgui_load_fonts(*io.Fonts, imgui_program_font_files(), imgui_program_font_sizes());
    imgui_set_style(get_dpi_scale());
    return true;
}

bool ImGui_ImplKVN_NewFrame(bool mouse_over_imgui) {
    end_abandoned_frame();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize =
        ImVec2(static_cast<float>(kvn_shell::canvas_width()), static_cast<float>(kvn_shell::canvas_height()));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    imgui_wx_backend_update_time();
    imgui_wx_backend_update_input(mouse_over_imgui);
    if (!imgui_font_texture_exists()) {
        make_main_canvas_current();
        imgui_create_font_texture();
    }
    ImGui::NewFrame();
    return true;
}

void imgui_render() {
    if (float_equals(ImGui::GetIO().DeltaTime, 0.0f)) return;
    imgui_open_requested_popup();
    set_viewport_int(0, 0, kvn_shell::canvas_width(), kvn_shell::canvas_height());
    ImGui::Render();
    imgui_render_draw_data(ImGui::GetDrawData());
    imgui_prune_window_bindings();
}

void imgui_shutdown() {
    if (!ImGui::GetCurrentContext()) return;
    imgui_placeholder_widgets().clear();
    imgui_destroy_font_texture();
    ImGui::GetIO().BackendRendererName = nullptr;
    imgui_wx_backend_shutdown();
    imgui_forget_fonts();
    // The library writes the settings file now, through the stored name.
    ImGui::DestroyContext();
    settings_file_storage().clear();
    imgui_canvas = nullptr;
}

bool imgui_io_capture_flag() { return ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureKeyboard; }
