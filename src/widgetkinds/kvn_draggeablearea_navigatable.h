// kvn_draggeablearea_navigatable: a draggeable area whose content the user
// pans and zooms through an embedded navigator.
//
// Gestures while the pointer is over the area (it takes exclusive mouse and
// key delivery then, and gives both up when the pointer leaves): holding Alt
// shows the hand cursor and a left drag pans the content (it follows the
// pointer: the view moves by the pointer's way over the area's size divided
// by the zoom); the wheel zooms one navigator step a notch; a double click
// shows the whole area again; Tab shows or hides the navigator (on key down
// only). Pan mode starts on Alt key down or on entering the area with Alt
// held and ends on Alt key up or when the pointer leaves.
//
// A small ImGui dialog at the area's upper left offers the same controls
// (a "Navigation" header with Reset and a Navigator check box), a help
// marker, and the owner's own controls (content_callback). Its button, the
// area's name, collapses it to the button and the marker. A splitter sets
// the dialog's share of the area's width, one share for every navigable
// area (dialog_width_fraction, kept within 0..1). Neither dialog nor
// splitter is drawn on an area of 100 x DPI pixels height or less.
//
// The owner draws, each frame: draw_splitter(); draw_area_rect(false) (the
// widget and the dialog); then, when is_tall_enough(), a
// kvn_area_content_scope around its content, into whose matrix it
// multiplies apply_view (after a translation to the centre of the area;
// the view transform works on content centred on the area). The scope's
// end draws the rubber band and the navigator in front of the content.
//
// Settings, under "/windows/misc/draggeablearea_navigatable/" and the area's
// name with every character other than A-Z, a-z and 0-9 made '_' (areas
// whose names differ only there share them): show_navigator and
// hide_dialog, read at construction and written at destruction, and
// enable_navigator_undo, read at construction into the navigator.
//
// Kind number 58 (as the draggeable area). GUI thread only; needs a widget
// registry and a main frame (the cursor, the DPI scale).
#pragma once
#include <functional>

#include <wx/cursor.h>
#include <wx/event.h>
#include <wx/string.h>

#include "foundation/math/kvn_mat4.h"
#include "imgui/docking/kvn_imgui_splitter.h"
#include "widgetkinds/kvn_draggeablearea.h"
#include "widgetkinds/kvn_navigator.h"
#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/events/kvn_wxkeyevent.h"

class kvn_draggeablearea_navigatable : public kvn_draggeablearea,
                                       public kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>,
                                       public kvn_mutual_exclusive_eventreceiver<wxMouseEvent> {
public:
    using key_receiver = kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>;
    using mouse_receiver = kvn_mutual_exclusive_eventreceiver<wxMouseEvent>;

    // The dialog's share of the width until an owner sets another.
    static constexpr float default_dialog_width_fraction = 0.35f;
    static constexpr float dialog_background_grey = 0.15f;

    // name: settings key, dialog window name and dialog button label.
    explicit kvn_draggeablearea_navigatable(const wxString& name);
    // Writes show_navigator and hide_dialog to the settings.
    ~kvn_draggeablearea_navigatable() override;

    bool is_other_widget(const kvn_wptr<kvn_widget>& other) const override;
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // The widget and, on an area taller than 100 x DPI pixels, the dialog.
    void draw_area_rect(bool show) override;

    // The wheel: the navigator's zoom step.
    t_eventreceiver_event_result handle_event(wxMouseEvent event) override;
    // key_callback first; then Tab (on key down) toggles the navigator and
    // Alt switches pan mode, both consumed; characters and other keys pass.
    t_eventreceiver_event_result handle_event(kvn_wxkeyevent event) override;

    // Panning on or off, with the hand or the standard cursor on the main
    // frame.
    void set_pan_mode(bool on);
    // The splitter between the dialog and the rest, while the area is tall
    // enough and the dialog shown. Inside an ImGui frame.
    void draw_splitter();
    // The screen rectangle is higher than tall_enough_height().
    bool is_tall_enough() const;
    // 100 x DPI pixels: the on-screen height an area must exceed to draw its
    // dialog and content.
    static float tall_enough_height();
    // 0 while the dialog is hidden, else the screen width times the share.
    float dialog_width() const;
    // 10 x DPI pixels.
    static float margin();
    // m := m x scale(w, h, 1) x translate(offset_x, offset_y, 0) x
    // scale(zoom / w, zoom / h, 1), w and h the bounding box's size and the
    // offsets and zoom the navigator's. An area of no size leaves m as it is.
    void apply_view(kvn_mat4& m) const;
    // The navigator's zoom_by.
    void zoom_by(float f);

    // The dialog's share of every navigable area's width, within 0..1 when
    // set and when read (a NaN gives the default).
    static float dialog_width_fraction();
    static void set_dialog_width_fraction(float fraction);

    bool is_panning() const { return panning; }
    bool is_navigator_shown() const { return show_navigator; }
    bool is_dialog_hidden() const { return hide_dialog; }
    const wxString& get_area_name() const { return area_name; }
    kvn_navigator& get_navigator() { return navigator; }
    const kvn_navigator& get_navigator() const { return navigator; }
    // The cursor that pan mode shows (made at the first pan).
    const wxCursor& pan_cursor() const { return hand_cursor; }

    // Extra ImGui controls of the owner, drawn in the dialog; may be empty.
    std::function<void()> content_callback;
    // First look at every key event; returning false consumes it. May be
    // empty.
    std::function<bool(kvn_wxkeyevent)> key_callback;

private:
    void take_exclusive_delivery();
    void give_up_exclusive_delivery();
    void read_settings();
    void write_settings() const;
    // Height and width of the dialog: the screen height (less the margin
    // when the y1 edge can be dragged) and the share of the width, less 1.
    float dialog_height() const;
    void draw_dialog();
    void draw_dialog_controls();

    kvn_imgui_splitter splitter;
    kvn_navigator navigator;
    bool show_navigator = true;
    bool panning = false;
    wxString area_name;  // the widget's own name is the translated one
    bool hide_dialog = false;
    wxCursor hand_cursor;
};
