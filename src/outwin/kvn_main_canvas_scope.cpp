#include "outwin/kvn_main_canvas_scope.h"

#include <exception>

#include <wx/string.h>

#include "foundation/report/kvn_report.h"
#include "outwin/kvn_output_window_services.h"

kvn_main_canvas_scope::~kvn_main_canvas_scope() {
    try {
        services_.make_main_canvas_current();
    } catch (const std::exception& error) {
        // Only when the shared context could not be made: nothing is
        // current then, and the next frame reports it again.
        KVN_ERROR(wxString::FromUTF8(error.what()));
    }
}
