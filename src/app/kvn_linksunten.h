// kvn_linksunten: the one-line status field in the bottom-left corner of
// the main canvas. Widgets show their name or label there while the pointer
// is over them; it shows the measured frame rate while the pointer rests in
// the canvas's bottom-left corner, and a warning while the program has no
// keyboard focus. Kind kvn_widget_kind::status_field.
//
// Made once when the main canvas's OpenGL starts, kept to the end of the
// process. GUI thread only.
#pragma once
#include <wx/string.h>

#include "widgets/kvn_widget.h"
#include "widgets/kvn_widget_kind.h"

class kvn_linksunten : public kvn_widget {
public:
    static constexpr int kind = kvn_widget_kind::status_field;

    kvn_linksunten();
    ~kvn_linksunten() override;

    int get_type_id() const override { return kind; }
    void draw() override;

    // Shows "[ " + text + " ]".
    void set_status_text(const wxString& text);
    const wxString& get_status_text() const { return status_text; }

private:
    wxString status_text;
};

// The status field, null before it exists and after it is gone.
extern kvn_linksunten* kvn_status_field;
