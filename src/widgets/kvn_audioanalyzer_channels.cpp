/*
 * Keeps one process-wide pointer to the installed analyzer, unowned and null at start; a new
 * install replaces the old.
 */
#include "widgets/kvn_audioanalyzer_channels.h"

namespace {
kvn_audioanalyzer_channels* installed_analyzer = nullptr;  // GUI thread only
}  // namespace

kvn_audioanalyzer_channels* kvn_audioanalyzer_channels::current() { return installed_analyzer; }

void kvn_audioanalyzer_channels::install(kvn_audioanalyzer_channels* analyzer) { installed_analyzer = analyzer; }
