// Placeholder definitions until the show file lands; removed then.
#include "app/kvn_editor.h"
#include "app/kvn_show_parts.h"

bool kvn_editor::save_file(wxFileName) { return false; }
bool kvn_editor::load_file(wxFileName) { return false; }
// The list comes from the shared kvn_show_parts instance.
std::vector<kvn_filesaveable*> kvn_editor::get_show_parts() const { return kvn_show_parts::instance().all(); }
// Absolute and relative paths alike come back as given, as they do from resolve_project_path.
wxString kvn_editor::make_path_relative(const wxString& path) const { return path; }
wxString kvn_editor::resolve_project_path(const wxString& path) const { return path; }
void kvn_report_loading_issues() {}
