// kvn_linksunten: the one-line status field in the bottom-left corner of
// the main canvas. Widgets show their name or label there while the pointer
// is over them; it shows the measured frame rate while the pointer rests in
// the canvas's bottom-left corner, and a warning while the program has no
// keyboard focus. A click on it opens the log window (through the shell
// it is attached to). Kind kvn_widget_kind::status_field.
//
// Made once when the main canvas's OpenGL starts, kept to the end of the
// process. GUI thread only.
#pragma once
#include <functional>

#include <wx/string.h>

#include "widgets/kvn_widget.h"
#include "widgets/kvn_widget_kind.h"

class kvn_editor_shell;

class kvn_linksunten : public kvn_widget {
public:
    static constexpr int kind = kvn_widget_kind::status_field;

    kvn_linksunten();
    ~kvn_linksunten() override;

    // Where a click opens the log window and the status texts come from
    // (before the first draw; it outlives the field, which it learns of
    // here and forgets as the field goes). Without it a click does nothing.
    void attach(kvn_editor_shell& shell);

    int get_type_id() const override { return kind; }
    void draw() override;

    // Shows "[ " + text + " ]".
    void set_status_text(const wxString& text);
    const wxString& get_status_text() const { return status_text; }

    // Where the field learns the address of the master whose time signal
    // the program follows (empty text: none). The OSC object installs its
    // own; until then, and after an empty function, there is none.
    using master_address_source = std::function<wxString()>;
    static void set_master_address_source(master_address_source source);
    // Whether a window of the program has the keyboard focus. Replaceable
    // for tests; an empty function restores the toolkit's answer.
    using keyboard_focus_query = std::function<bool()>;
    static void set_keyboard_focus_query(keyboard_focus_query query);

private:
    // The frame rate while the pointer rests in the canvas's corner, then
    // the focus warning, which wins.
    void update_status_text();

    wxString status_text;
    kvn_editor_shell* shell_ = nullptr;
};
