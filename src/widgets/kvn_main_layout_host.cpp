/*
 * Looks up the context's current host anew on each call, so text is dropped while host or field is
 * missing.
 */
#include "widgets/kvn_main_layout_host.h"

#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"

kvn_main_layout_host* main_layout_host() { return kvn_app_context::current().main_layout_host(); }

void show_in_status_field(const wxString& text) {
    kvn_main_layout_host* host = main_layout_host();
    if (host && host->status_field()) host->set_status_text(text);
}
