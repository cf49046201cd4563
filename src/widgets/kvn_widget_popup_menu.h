// A widget's pop-up menu on the main frame: the widget framework's active
// widget (the one holding the mouse) is the same after the menu as before,
// whatever the menu and the mouse move after it did to it.
//
// GUI thread only.
#pragma once

class kvn_widgetregistry;
class wxEvtHandler;
class wxMenu;

// Shows the menu at the mouse with show_popup_menu_at_mouse and then gives
// the registry back the active widget it had before. Throws
// std::logic_error without a main frame, with the active widget untouched.
void show_widget_popup_menu(kvn_widgetregistry& registry, wxEvtHandler& handler, wxMenu& menu);
