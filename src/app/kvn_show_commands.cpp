#include "app/kvn_show_commands.h"

kvn_show_commands::kvn_show_commands(kvnFrame& frame, kvn_modal_dialogs& dialogs) : frame_(frame), dialogs_(dialogs) {}

void kvn_show_commands::new_show() {}
void kvn_show_commands::load_show() {}
void kvn_show_commands::save_show() {}
void kvn_show_commands::save_show_as() {}
void kvn_show_commands::load_recent_show(int) {}
void kvn_show_commands::load_old_show_list() {}
void kvn_show_commands::show_old_show_list_message() {}
void kvn_show_commands::load_showfile(const wxString&, kvn_show_request, const wxString&) {}
void kvn_show_commands::add_recent_show(const wxString&) {}
void kvn_show_commands::set_pending_show(const wxString& path, std::int32_t delay_ms) {
    pending_show_ = path;
    pending_delay_ = delay_ms;
}
void kvn_show_commands::per_frame_update() {}
void kvn_show_commands::compare_show_configuration() {}
void kvn_show_commands::ask_restart() {}
