// PLACEHOLDER: stands in for the status field until kvn_linksunten.cpp
// lands; the integrator deletes this file then.
#include "app/kvn_linksunten.h"

#include "foundation/gl/kvn_gl_state.h"

kvn_linksunten* kvn_status_field = nullptr;

kvn_linksunten::kvn_linksunten() { kvn_status_field = this; }

kvn_linksunten::~kvn_linksunten() {
    if (kvn_status_field == this) kvn_status_field = nullptr;
}

void kvn_linksunten::draw() {
    set_color(kvn_color{0.25f, 0.25f, 0.25f, 1.0f});
    kvn_widget::draw();
}

void kvn_linksunten::set_status_text(const wxString& text) { status_text = wxS("[ ") + text + wxS(" ]"); }
