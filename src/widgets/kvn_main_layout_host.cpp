#include "widgets/kvn_main_layout_host.h"

#include "widgets/kvn_widget.h"

namespace {

kvn_main_layout_host* registered_host = nullptr;  // GUI thread only

}  // namespace

kvn_main_layout_host* main_layout_host() { return registered_host; }

void set_main_layout_host(kvn_main_layout_host* host) { registered_host = host; }

void show_in_status_field(const wxString& text) {
    kvn_main_layout_host* host = main_layout_host();
    if (host && host->status_field()) host->set_status_text(text);
}
