// The main of an IO receiver benchmark: in a throw-away home, with the
// toolkit initialised and its info lines off (flood notes are not written),
// makes the rig (with its own settings store), runs the benchmarks named on the command line and drops the rig
// before the toolkit goes. Returns the exit status for main.
#pragma once
#include <benchmark/benchmark.h>
#include <wx/init.h>
#include <wx/log.h>

#include <memory>

#include "foundation/config/kvn_config.h"
#include "kvn_bench_home.h"

template <typename rig>
int kvn_bench_io_main(int argc, char** argv, const char* name, std::unique_ptr<rig>& the_rig) {
    throwaway_home home(name);
    wxInitializer toolkit;
    wxLogNull quiet;
    wxLog::SetLogLevel(wxLOG_Warning);
    if (!home.ok()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    the_rig = std::make_unique<rig>();
    benchmark::RunSpecifiedBenchmarks();
    the_rig.reset();
    benchmark::Shutdown();
    return 0;
}
