// An output window: a borderless top-level frame that shows a section of the
// mapped output texture on a projector, display or LED wall, through one GL
// canvas (whose context shares every object with the program's shared
// context). Every operation that makes the canvas current makes the main
// canvas current again before it returns, also when an exception passes.
// The frame loop renders every output window, then swaps every output
// window, so all present together.
// It cannot be closed by the user nor minimised: a close request is
// refused whenever it may be, and a window manager's minimising is undone
// at once.
//
// GUI thread only.
#pragma once
#include <GL/glew.h>

#include <array>

#include <wx/frame.h>
#include <wx/glcanvas.h>

class kvn_GLCanvas;
class kvn_output_windows;

class kvn_outputwindow : public wxFrame {
public:
    // Position and client size in desktop pixels; the section corners in
    // normalised texture coordinates; style bits besides wxBORDER_NONE,
    // which is always added. The creator sets the title and adds the
    // window to its owner's list (kvn_output_windows::add); the window
    // leaves that list when it is deleted.
    kvn_outputwindow(kvn_output_windows& owner, int x, int y, int width, int height, float sec_x1, float sec_y1,
                     float sec_x2, float sec_y2, long style);
    ~kvn_outputwindow() override;

    // Never minimised.
    void Iconize(bool iconize = true) override;

    virtual void render_output();
    virtual void swap_output();
    // Draws the display mode's look again and shows it, spending no frame:
    // for a window that the frame loop does not render, when the display
    // server asks for its content again (it was mapped or uncovered).
    void repaint_display_mode();
    virtual void apply_vsync();

    kvn_GLCanvas* canvas() const { return canvas_; }

    // The owner goes before the window: the window no longer tells it of
    // its end.
    void forget_owner() { owner_ = nullptr; }

    // Has the owner, while there is one, rebuild the keystone editor's
    // output proxies (kvn_output_windows::rebuild_output_proxies).
    void rebuild_output_proxies();

    // The section of the mapped output shown: (sec_x1, sec_y1, sec_x2, sec_y2).
    std::array<float, 4> tex_section{0.0f, 0.0f, 1.0f, 1.0f};
    // Display mode, set by the keystone editor's output proxies: while
    // display_mode_frames > 0 the window shows display_mode_color and
    // display_name instead of content, one frame less per rendered frame.
    int display_mode_frames = 0;
    std::array<float, 4> display_mode_color{0.6f, 0.0f, 0.0f, 1.0f};
    wxString display_name;

private:
    void on_erase_background(wxEraseEvent& event);
    void on_close(wxCloseEvent& event);
    void on_key_down(wxKeyEvent& event);
    void on_key_up(wxKeyEvent& event);
    void on_move(wxMoveEvent& event);
    void on_iconize(wxIconizeEvent& event);

    // Draws into this window's canvas with its own state; the main canvas
    // is current again afterwards.
    template <class Draw>
    void draw_in_own_context(Draw&& draw);
    void draw_display_mode();
    void draw_content();

    kvn_output_windows* owner_;
    kvn_GLCanvas* canvas_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
