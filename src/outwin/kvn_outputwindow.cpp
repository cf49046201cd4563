/*
 * Shows a section of the mapped output texture or, for a given number of frames, a coloured screen
 * with a name, in a frame holding one GL canvas. Both kinds of drawing pass through
 * draw_in_own_context, which makes the canvas current, sets up viewport and matrices and relies on
 * scope objects to put back the state they saved. Rendering fills the back buffer only;
 * swap_output presents it. Moving or deleting a window asks the owner, while there is one, to
 * rebuild the output proxies.
 */
#include "outwin/kvn_outputwindow.h"

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_desktop_settings.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_textured_quad.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/text/kvn_gltext_draw.h"
#include "foundation/text/kvn_ui_font.h"
#include "outwin/kvn_GLCanvas.h"
#include "outwin/kvn_main_canvas_scope.h"
#include "outwin/kvn_output_window_services.h"
#include "outwin/kvn_output_windows.h"
#include "startup/kvn_startup_flag.h"

wxBEGIN_EVENT_TABLE(kvn_outputwindow, wxFrame)
    EVT_ERASE_BACKGROUND(kvn_outputwindow::on_erase_background)
    EVT_CLOSE(kvn_outputwindow::on_close)
    EVT_KEY_DOWN(kvn_outputwindow::on_key_down)
    EVT_KEY_UP(kvn_outputwindow::on_key_up)
    EVT_MOVE(kvn_outputwindow::on_move)
    EVT_ICONIZE(kvn_outputwindow::on_iconize)
wxEND_EVENT_TABLE()

namespace {

// Model-view, then projection, pushed and reset; popped in the reverse order.
class identity_matrices_scope {
public:
    // Projection is left as the selected matrix mode, and it is the mode in place when
    // draw_in_own_context goes on to call set_ortho.
    identity_matrices_scope() {
        matrix_mode_modelview();
        push_matrix();
        load_identity_matrix();
        matrix_mode_projection();
        push_matrix();
        load_identity_matrix();
    }
    // Selects the mode before each pop, because the drawing in between may have left another one
    // selected.
    ~identity_matrices_scope() {
        matrix_mode_projection();
        pop_matrix();
        matrix_mode_modelview();
        pop_matrix();
    }
    identity_matrices_scope(const identity_matrices_scope&) = delete;
    identity_matrices_scope& operator=(const identity_matrices_scope&) = delete;
};

// The asked style, borderless. GTK keeps a window without the resize
// border at its first size, so the border style is asked for as well:
// it shows nothing on a borderless window.
long frame_style(long style) { return style | wxBORDER_NONE | wxRESIZE_BORDER; }

constexpr float display_name_margin = 0.05f;  // of the viewport, from the top-left corner

}  // namespace

// Construction ends with no GL context current on the thread. A caller that continues with GL work
// has to make the main canvas current first, as single_output_window_geometry does.
kvn_outputwindow::kvn_outputwindow(kvn_output_windows& owner, int x, int y, int width, int height, float sec_x1,
                                   float sec_y1, float sec_x2, float sec_y2, long style)
    : wxFrame(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, frame_style(style), "frame"),
      owner_(&owner) {
    tex_section = {sec_x1, sec_y1, sec_x2, sec_y2};
    kvn_output_window_services& services = owner.services();
    if (const wxIcon icon = services.icon(); icon.IsOk()) SetIcon(icon);
    canvas_ = new kvn_GLCanvas(*this, services, services.pixel_format());
    Show();
    SetSize(x, y, width, height, wxSIZE_AUTO);
    services.release_current_gl_context();
}

// The window leaves the list before the proxies are rebuilt, so the rebuild no longer sees it. The
// canvas was handed a reference to this window and is deleted here, before the wxFrame part is
// torn down.
kvn_outputwindow::~kvn_outputwindow() {
    if (owner_) owner_->remove(this);
    rebuild_output_proxies();
    delete canvas_;
    canvas_ = nullptr;
}

void kvn_outputwindow::Iconize(bool) {}

void kvn_outputwindow::rebuild_output_proxies() {
    if (owner_) owner_->rebuild_output_proxies();
}

// The order of the scope objects matters: restore_main is declared first and so destroyed last,
// after the others have put their state back in this canvas's context. When the canvas cannot be
// made current, draw is not called at all, so render_output spends no display mode frame.
template <class Draw>
void kvn_outputwindow::draw_in_own_context(Draw&& draw) {
    const kvn_main_canvas_scope restore_main(canvas_->services());
    if (!canvas_->make_current()) return;
    const canvas_shadow_scope own_state(*canvas_);
    const gl_scissor_scope saved_scissor = save_scissor_state();
    disable_scissor_test();
    const gl_capability_guard no_depth_test(GL_DEPTH_TEST, false);
    const identity_matrices_scope matrices;
    // The client size is multiplied by the content scale to get the viewport in physical pixels:
    // 1280 x 720 at a scale of 1.5 gives 1920 x 1080.
    const wxSize client = GetClientSize();
    const double scale = GetContentScaleFactor();
    set_viewport_int(0, 0, static_cast<int>(client.x * scale), static_cast<int>(client.y * scale));
    // Maps the viewport to 0..1 in both directions, so the unit rectangle in draw_content fills
    // the window.
    set_ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    draw();
}

void kvn_outputwindow::render_output() {
    draw_in_own_context([this] {
        if (display_mode_frames > 0) {
            draw_display_mode();
            --display_mode_frames;
        } else {
            draw_content();
        }
    });
}

void kvn_outputwindow::repaint_display_mode() {
    draw_in_own_context([this] { draw_display_mode(); });
    swap_output();
}

void kvn_outputwindow::draw_display_mode() {
    const auto& [red, green, blue, alpha] = display_mode_color;
    glClearColor(red, green, blue, alpha);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Back to opaque black, because draw_content clears without setting a colour and would
    // otherwise clear with the display mode's.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    set_color(kvn_colors::white);
    matrix_mode_modelview();
    push_matrix();
    const auto [layout_width, layout_height] = gltext_viewport_layout_size();
    // Moves in text layout units: a layout of 1920 x 1080 puts the name at (96, 54).
    translate_matrix(static_cast<float>(layout_width * display_name_margin),
                     static_cast<float>(layout_height * display_name_margin), 0.0f);
    gltext_draw(display_name, static_cast<int>(ui_font_size_huge()));
    // Selected again so that the pop hits the stack pushed above, whatever mode the text drawing
    // left.
    matrix_mode_modelview();
    pop_matrix();
}

void kvn_outputwindow::draw_content() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    canvas_->services().bind_output_texture(false);
    // The section is stretched over the whole window: (0, 0, 0.5, 1) would show one half of the
    // mapped output's width.
    const auto& [x1, y1, x2, y2] = tex_section;
    draw_textured_rect_default(kvn_rect(0.0f, 0.0f, 1.0f, 1.0f), kvn_rect(x1, y1, x2, y2), 0);
}

void kvn_outputwindow::swap_output() {
    const kvn_main_canvas_scope restore_main(canvas_->services());
    if (canvas_->make_current()) canvas_->SwapBuffers();
}

void kvn_outputwindow::apply_vsync() {
    const kvn_main_canvas_scope restore_main(canvas_->services());
    // A window not shown yet applies the setting when its context is made.
    if (canvas_->make_current()) apply_vsync_setting(canvas_->services().config());
}

// Left empty so that the toolkit does not paint a background over the GL picture.
void kvn_outputwindow::on_erase_background(wxEraseEvent&) {}

void kvn_outputwindow::on_close(wxCloseEvent& event) {
    // The user cannot close an output window; only a close that may not be
    // refused (the toolkit going down) takes it away.
    if (event.CanVeto()) {
        event.Veto();
        return;
    }
    Destroy();
}

void kvn_outputwindow::on_key_down(wxKeyEvent& event) { canvas_->services().key_down(event); }

void kvn_outputwindow::on_key_up(wxKeyEvent& event) { canvas_->services().key_up(event); }

// Skip lets the frame's own move handling run as well. The main canvas is made current before the
// proxies are rebuilt, the same order as after creating windows.
void kvn_outputwindow::on_move(wxMoveEvent& event) {
    event.Skip();
    if (is_starting_up() || kvn_shell::is_shutting_down()) return;
    canvas_->services().make_main_canvas_current();
    rebuild_output_proxies();
}

// The qualified call is needed because this class's own Iconize does nothing.
void kvn_outputwindow::on_iconize(wxIconizeEvent& event) {
    // The window manager may minimise a window whatever Iconize says.
    if (event.IsIconized()) wxFrame::Iconize(false);
}
