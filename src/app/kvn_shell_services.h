// kvn_shell_services: what the shell asks of the subsystems above it: the
// engine slots of the subsystems, the show named on the command line or
// dropped on the program, dropped media files, the steps of every frame
// that belong to the editor, the OSC object and the media cache (the
// master output is drawn by the widget registry's top layer), and the
// canvas's layout memory. The composition implements it and hands it to
// the application before start-up (kvnApp::attach), which hands it on to
// the main frame and the main canvas.
//
// GUI thread only.
#pragma once
#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"
#include "showfile/kvn_show_loading.h"

class kvn_editor;
class kvn_iotimer;
class kvn_render;
class kvn_engine_objects;
class kvn_globalmediacache;
class kvn_layout_memory;
class kvn_modal_dialogs;
class kvn_set;
class kvn_widget;
class kvn_widgetregistry;
class wxWindow;

class kvn_shell_services {
public:
    virtual ~kvn_shell_services() = default;

    // The table of engine objects that the main canvas creates when its
    // OpenGL starts and takes down at shut-down.
    virtual kvn_engine_objects& engine_objects() = 0;

    // Fills the engine slots of that table, once at the start of start-up.
    virtual void install_engine_objects() = 0;

    // The widget registry the engine objects' slot made, null while it
    // does not exist; the top-layer widgets join it.
    virtual kvn_widgetregistry* widget_registry() const = 0;

    // The editor (the show object with the show parts) and the set while
    // they exist, else null.
    virtual kvn_editor* editor() const = 0;
    virtual kvn_set* set() const = 0;

    // The editor's playlist while it exists, else empty.
    virtual kvn_wptr<kvn_widget> playlist() const = 0;
    // The timer receiver (the time warp's owner) while it exists, else null.
    virtual kvn_iotimer* timer_receiver() const { return nullptr; }
    // The master output (the capture commands' recorder) while it exists,
    // else null.
    virtual kvn_render* master_output() const { return nullptr; }

    // Loads a show, a set or an old show list by name (kvn_load_showfile);
    // an empty name stands for the default show. Answers what it loaded.
    virtual kvn_show_load_outcome load_show(const wxString& name, kvn_show_load_origin origin) = 0;
    // Media files dropped on the main frame or the main canvas (gl_point:
    // where, in the canvas's GL coordinates).
    virtual void add_media_files(const wxArrayString& files, const wxPoint& gl_point) = 0;

    // One frame: the kiosk overlay, drawn inside the ImGui frame and again
    // after ImGui has rendered.
    virtual void draw_kiosk_overlay() = 0;
    // One frame's work after the swap, in this order.
    virtual void process_osc() = 0;
    virtual void update_media_cache() = 0;
    // Each control-input receiver applies its waiting events.
    virtual void process_io_receivers() = 0;

    // The main frame's close, before the configuration is written: the
    // editor stores its current tab.
    virtual void store_editor_settings() = 0;
    // The panel layout memory of the main canvas: the canvas reads it from
    // the configuration when its OpenGL starts, the main frame stores it
    // when it closes.
    // Forgets every effect and loads the effects folder's packs again (the
    // "Reload Shaders" command, the shader management's end).
    virtual void rescan_effects() = 0;
    // The shader management command: its dialog over parent on the
    // effects folder, asking through dialogs.
    virtual void run_shader_settings(wxWindow* /*parent*/, kvn_modal_dialogs& /*dialogs*/) {}
    // The master output's screenshots: the folder of this run (empty until
    // the operator chose one, and while there is no master output), and a
    // picture of its next frame into that folder.
    virtual wxString screenshot_directory() const { return {}; }
    virtual void set_screenshot_directory(const wxString&) {}
    virtual void request_screenshot() {}
    // The global media cache while it exists, else null.
    virtual kvn_globalmediacache* media_cache() const { return nullptr; }
    // The External IO settings command: its dialog over parent, asking
    // through dialogs, on the program's settings, receivers and OSC object.
    virtual void run_io_settings(wxWindow* parent, kvn_modal_dialogs& dialogs) = 0;
    // The "Open Javascript Console" command: shows (or hides) the program's
    // script console; the main frame keeps the keyboard focus.
    virtual void show_js_console(bool show) = 0;
    // The "Windows - Misc" settings command: its dialog over parent, asking
    // through dialogs; main_window: the main window's position and outer
    // size in pixels.
    virtual void run_windows_settings(wxWindow* parent, kvn_modal_dialogs& dialogs, const wxRect& main_window) = 0;
    virtual kvn_layout_memory& layout_memory() = 0;
};
