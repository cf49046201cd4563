// The main frame as the rest of the program reaches it: the window itself,
// its cursor and the mouse pointer over it, pop-up menus, and the modal
// dialog in front of it.
//
// Threads: GUI thread.
#pragma once

class wxCursor;
class wxDialog;
class wxEvtHandler;
class wxMenu;
class wxPoint;
class wxWindow;

// The application's main frame, as the shell registered it (null before).
wxWindow* get_main_frame();

// The registered main frame; throws std::logic_error naming the caller when
// there is none.
wxWindow& registered_main_frame(const char* caller);

// Sets the main frame's cursor; with warp, first moves the pointer to the
// current mouse position so that the new cursor shows at once.
void set_main_frame_cursor(const wxCursor& cursor, bool warp);

// Moves the mouse pointer to the point in the main frame's client area.
void warp_mouse_pointer(const wxPoint& point);

// True when the point lies on the main canvas, edges included.
bool is_point_on_canvas(const wxPoint& point);

// Shows the menu modally at the mouse position with handler receiving its
// commands, then brings hover states up to date with a mouse-motion event
// to the main canvas. Throws std::logic_error without a main frame. A
// widget's menu goes through show_widget_popup_menu, which keeps the
// active widget.
void show_popup_menu_at_mouse(wxEvtHandler& handler, wxMenu& menu);

// The dialog shown modally in front (the top-level window of the focus, or
// the newest top-level window), or null.
wxDialog* find_active_modal_dialog();
