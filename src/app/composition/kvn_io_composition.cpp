#include "app/composition/kvn_io_composition.h"

#include "foundation/report/kvn_report.h"

void kvn_io_composition::distribute_io_event(const std::string& /*receiver_name*/, const std::string& /*key_text*/,
                                             const kvn_io_event& /*event*/) {}

void kvn_io_composition::print_to_script_console(const std::string& text) { KVN_INFO("Script: " + text); }
