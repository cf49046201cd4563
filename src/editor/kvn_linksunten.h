// kvn_linksunten: the one-line status field in the bottom-left corner of
// the main canvas. Widgets show their name or label there while the pointer
// is over them; it shows the measured frame rate while the pointer rests in
// the canvas's bottom-left corner, and a warning while the program has no
// keyboard focus. The shell it is attached to opens the log window on a
// click and answers the remote-sync master and the keyboard focus. Kind
// kvn_widget_kind::status_field.
//
// Made once when the main canvas's OpenGL starts, kept to the end of the
// process. GUI thread only.
#pragma once
#include <wx/string.h>

#include "widgets/kvn_widget.h"
#include "widgets/kvn_widget_kind.h"

class kvn_editor_shell;

class kvn_linksunten : public kvn_widget {
public:
    static constexpr int kind = kvn_widget_kind::status_field;

    kvn_linksunten();
    ~kvn_linksunten() override;

    // Where a click opens the log window and the status texts, the master
    // address and the keyboard focus come from (before the first draw; it
    // outlives the field, which it learns of here and forgets as the field
    // goes). Without it a click does nothing, there is no master and the
    // toolkit answers the focus.
    void attach(kvn_editor_shell& shell);

    int get_type_id() const override { return kind; }
    void draw() override;

    // Shows "[ " + text + " ]".
    void set_status_text(const wxString& text);
    const wxString& get_status_text() const { return status_text; }

private:
    // The frame rate while the pointer rests in the canvas's corner, then
    // the focus warning, which wins.
    void update_status_text();
    wxString master_address() const;
    bool program_has_keyboard_focus() const;

    wxString status_text;
    kvn_editor_shell* shell_ = nullptr;
};
