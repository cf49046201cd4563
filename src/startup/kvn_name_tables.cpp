/*
 * Defines four untranslated lists as views of static arrays, which the lists refer to and do not
 * copy.
 */
#include "startup/kvn_name_tables.h"

namespace {

// The position is the stored mode, so "OpenGL" must stay at index 1.
constexpr const char* transfer_modes[] = {"Unused", "OpenGL", "DirectGMA", "Blit Copy"};
constexpr const char* artnet_output_types[] = {"RGB", "RGBW", "RGB SUM"};
constexpr const char* io_times[] = {"0", "10", "100", "200", "500", "1000", "2000", "10000"};
constexpr const char* io_values[] = {"10.0", "2.0", "1.0", "0.5", "0.1", "0.0", "-0.1"};

}  // namespace

// With constinit the build fails if a list would need run-time initialisation, so initialisation
// order between source files cannot matter.
constinit const kvn_name_list transfer_mode_names{transfer_modes, kvn_name_list::shown::as_written};
constinit const kvn_name_list artnet_output_type_names{artnet_output_types, kvn_name_list::shown::as_written};
constinit const kvn_name_list io_time_suggestions{io_times, kvn_name_list::shown::as_written};
constinit const kvn_name_list io_value_suggestions{io_values, kvn_name_list::shown::as_written};
