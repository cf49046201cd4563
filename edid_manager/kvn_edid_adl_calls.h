// The display library as the EDID manager uses it: loading it with the
// tool's own list of entry points, making the back-end, and applying
// connection data to a port.
//
// Failures of the load are printed on standard output (and standard error)
// with the library's lines. GUI thread.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "kvn_edid_mgr_hardware.h"
#include "platform/display/kvn_adl_library.h"

// The entry points the tool needs, in the order it resolves them.
const std::vector<std::string>& edid_mgr_entry_points();

// Loads and initialises the library: 1 on success, 0 on failure.
int LoadAdlLibrary(kvn_adl_library& library);

// The back-end over the library, or null when it does not load.
std::unique_ptr<kvn_edid_mgr_hardware> create_edid_mgr_hardware(kvn_adl_library& library);

// Sets the port's connection data, then emulation mode "always" whatever
// the first result: 0, or the first non-zero result.
int ApplyConnectionData(kvn_adl_library& library, const kvn_adl_connection_data& data, int adapter_index,
                        const kvn_adl_device_port& port);
