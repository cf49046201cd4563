// KVN entry point: the toolkit's entry with the program's application object.
#include <wx/app.h>
#include <wx/log.h>

#include "app/kvn_wx_app.h"

wxIMPLEMENT_APP_NO_MAIN(kvn_wx_app);

int main(int argc, char** argv) {
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
