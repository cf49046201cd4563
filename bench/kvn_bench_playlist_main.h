// The main of a playlist benchmark: runs `run` in a throw-away home with the
// toolkit started and a main frame (cells are text buttons, which read the
// main frame's DPI scale), the configuration held, the playlist's undo off,
// an undo history installed and a widget registry alive. Returns the exit
// status for main: 1 when there is no display or no home.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>

#include "foundation/system/kvn_shell_state.h"
#include "kvn_bench_home.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

inline int kvn_bench_playlist_main(int argc, char** argv, const char* name, const std::function<void()>& run) {
    throwaway_home home(name);
    if (!home.ok()) return 1;
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "%s: no display (run under xvfb-run)\n", name);
        return 1;
    }
    wxTheApp->CallOnInit();
    auto* frame = new wxFrame(nullptr, wxID_ANY, name);
    kvn_shell::set_main_windows(frame, nullptr);
    {
        kvn_undo_history history;
        kvn_app_context::current().install(&history);
        {
            kvn_widgetregistry registry;
            run();
        }
        kvn_app_context::current().install(static_cast<kvn_undo_history*>(nullptr));
    }
    kvn_shell::set_main_windows(nullptr, nullptr);
    frame->Destroy();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
