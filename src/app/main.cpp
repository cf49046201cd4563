// KVN entry point. Until the application window exists, the program starts,
// takes the configuration store, runs the start-up steps that need no window,
// logs what it did and ends.
#include <cstdio>

#include <wx/init.h>
#include <wx/log.h>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_crash_dumps.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"

namespace {

void announce(const char* step) { KVN_INFO(wxString::Format("Init protocol: %s", step)); }

}  // namespace

int main(int argc, char** argv) {
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "S021: General severe fault in: toolkit start-up\n");
        return 1;
    }
    wxLog::SetActiveTarget(new wxLogStderr());
    wxLog::SetTimestamp(kvn_log_time_stamp_format);

    kvn_config_ref config;
    KVN_INFO(wxString::Format("Configuration store: %s", wxString::FromUTF8(config->file_path().string())));

    announce("remove error counts");
    config->set(kvn_settings::stability_lasterrcount, 0);
    config->set(kvn_settings::stability_allerrcount, 0);
    config->set(kvn_settings::stability_lasterror, "noerror");

    announce("set exception handler");
    install_se_translator();

    announce("set locale");
    setup_translation();
    KVN_INFO(wxString::Format("UI language: %s", get_ui_language_name()));

    KVN_INFO(wxString::Format("Frame rate: %d", config->get(kvn_settings::performance_framerate)));
    if (argc > 1) KVN_INFO(wxString::Format("Show file named on the command line: %s", wxString(argv[1])));

    config->set(kvn_settings::stability_runcount, config->get(kvn_settings::stability_runcount) + 1);
    if (!config->save()) {
        KVN_ERROR("C005: Cannot write the configuration file " + config->file_path().string());
    }
    KVN_INFO("The application window is not available yet: nothing more to do, exiting.");
    reset_locale();
    wxLog::FlushActive();
    return 0;
}
