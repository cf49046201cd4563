// KVN entry point: the toolkit's entry with the program's application object.
#include <wx/app.h>
#include <wx/log.h>

#include "app/kvn_wx_app.h"
#include "foundation/report/kvn_report.h"
#include "platform/display/kvn_worker_gl_context.h"

wxIMPLEMENT_APP_NO_MAIN(kvn_wx_app);

int main(int argc, char** argv) {
    // Decode threads make GL contexts of their own current on the same display.
    kvn_worker_gl_context::prepare_process();
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    wxLog::SetTimestamp(kvn_log_time_stamp_format);
    return wxEntry(argc, argv);
}
