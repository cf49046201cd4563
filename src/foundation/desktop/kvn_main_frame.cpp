/*
 * Gives access to the main frame held by the shell state, and to its cursor, pointer and pop-up
 * menus. Functions that cannot work without a frame fetch it through registered_main_frame, which
 * throws when there is none. A pop-up menu borrows the frame's event handler chain while it is
 * open, and afterwards a made-up motion event goes to the main canvas.
 */
#include "foundation/desktop/kvn_main_frame.h"

#include <stdexcept>

#include <wx/cursor.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "foundation/gl/kvn_gl_mouse.h"
#include "foundation/math/kvn_rect.h"
#include "foundation/system/kvn_shell_state.h"

namespace {

// The pointer may have moved while the menu was open, so its real position is read and converted
// to the canvas's client coordinates, which mouse events carry. Without a canvas nothing is sent.
void refresh_hover_states() {
    wxWindow* canvas = kvn_shell::main_canvas();
    if (!canvas) return;
    wxMouseEvent motion(wxEVT_MOTION);
    const wxPoint position = canvas->ScreenToClient(wxGetMousePosition());
    motion.m_x = position.x;
    motion.m_y = position.y;
    motion.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(motion);
}

}  // namespace

wxWindow* get_main_frame() { return kvn_shell::main_frame(); }

wxWindow& registered_main_frame(const char* caller) {
    wxWindow* frame = get_main_frame();
    if (!frame) throw std::logic_error(std::string(caller) + ": no main frame registered");
    return *frame;
}

void set_main_frame_cursor(const wxCursor& cursor, bool warp) {
    wxWindow& frame = registered_main_frame("set_main_frame_cursor");
    if (warp) {
        const auto [x, y] = get_mouse_position();
        frame.WarpPointer(x, y);
    }
    frame.SetCursor(cursor);
}

void warp_mouse_pointer(const wxPoint& point) {
    registered_main_frame("warp_mouse_pointer").WarpPointer(point.x, point.y);
}

bool is_point_on_canvas(const wxPoint& point) {
    const kvn_rect canvas(0.0f, 0.0f, static_cast<float>(kvn_shell::canvas_width()),
                          static_cast<float>(kvn_shell::canvas_height()));
    return canvas.contains(point.x, point.y);
}

void show_popup_menu_at_mouse(wxEvtHandler& handler, wxMenu& menu) {
    wxWindow& frame = registered_main_frame("show_popup_menu_at_mouse");
    const auto [x, y] = get_mouse_position();
    // The handler goes on top of the frame's chain and so sees the menu's commands first. It must
    // come off on both the normal and the throwing path, or the frame would keep pointing at a
    // handler that its owner may destroy. Passing false leaves its deletion to the caller.
    frame.PushEventHandler(&handler);
    try {
        frame.PopupMenu(&menu, x, y);
    } catch (...) {
        frame.PopEventHandler(false);
        throw;
    }
    frame.PopEventHandler(false);
    refresh_hover_states();
}

wxDialog* find_active_modal_dialog() {
    wxWindow* window = wxWindow::FindFocus();
    // The climb stops at the first top-level window, because a dialog can have a parent too and
    // going on would pass it and reach the frame.
    if (window) {
        while (!window->IsTopLevel() && window->GetParent()) window = window->GetParent();
    } else if (!wxTopLevelWindows.empty()) {
        window = wxTopLevelWindows.GetLast()->GetData();
    }
    // The toolkit's cast macro converts the pointer before it checks the
    // class, which is undefined for a window that is no dialog.
    auto* dialog = dynamic_cast<wxDialog*>(window);
    // A null window or one of another class casts to null, and a dialog shown without ShowModal is
    // refused as well.
    return dialog && dialog->IsModal() ? dialog : nullptr;
}
