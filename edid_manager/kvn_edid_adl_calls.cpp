/*
 * Brings the display library into use in three steps: load the DLL, check that each needed entry
 * point exists, then create the library's context. The first step that fails prints its line and
 * ends the load, and create_edid_mgr_hardware() turns that into a null back-end. A back-end made
 * here keeps a reference to the library, so the library must outlive it. ApplyConnectionData() is
 * the shared write path for emulated EDIDs and relies on a successful load.
 */
#include "kvn_edid_adl_calls.h"

#include <cstdio>

#include "kvn_edid_mgr_hardware_amd.h"

namespace {

void print_adl_failure(const char* line) {
    std::fputs(line, stdout);
    // Flushed before the copy goes to standard error, so the two lines keep their order when both
    // streams end in one place.
    std::fflush(stdout);
    std::fputs(line, stderr);
}

}  // namespace

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid.
const std::vector<std::string>& edid_mgr_entry_points() {
    static const std::vector<std::string> names = {"ADL_Main_Control_Create",
                                                   "ADL_Main_Control_Destroy",
                                                   "ADL_Flush_Driver_Data",
                                                   "ADL_Adapter_NumberOfAdapters_Get",
                                                   "ADL_Adapter_AdapterInfo_Get",
                                                   "ADL_Adapter_EDIDManagement_Caps",
                                                   "ADL_AdapterX2_Caps",
                                                   "ADL_Adapter_ConnectionState_Get",
                                                   "ADL_Adapter_ConnectionData_Get",
                                                   "ADL_Adapter_ConnectionData_Set",
                                                   "ADL_Adapter_SupportedConnections_Get",
                                                   "ADL_Adapter_EmulationMode_Set",
                                                   "ADL_Adapter_ConnectionData_Remove",
                                                   "ADL_Adapter_BoardLayout_Get",
                                                   "ADL_Display_Modes_Get",
                                                   "ADL_Display_Modes_Set",
                                                   "ADL_Display_NumberOfDisplays_Get",
                                                   "ADL_Display_ConnectedDisplays_Get",
                                                   "ADL_Display_DisplayInfo_Get",
                                                   "ADL_Workstation_GlobalEDIDPersistence_Get",
                                                   "ADL_Workstation_GlobalEDIDPersistence_Set"};
    return names;
}

int LoadAdlLibrary(kvn_adl_library& library) {
    // The second name is tried when the first fails: 32-bit programs on 64-bit Windows find the
    // library as atiadlxy.dll.
    if (!library.load("atiadlxx.dll") && !library.load("atiadlxy.dll")) {
        print_adl_failure("Failed to load ADL library\n");
        return 0;
    }
    // One missing name fails the whole load. The check comes before create_context(), so no
    // context is created in a library that lacks a needed function.
    for (const std::string& name : edid_mgr_entry_points()) {
        if (!library.has_entry_point(name)) {
            print_adl_failure("Failed to get ADL function pointers\n");
            return 0;
        }
    }
    if (library.create_context() != 0) {
        print_adl_failure("ADL_Main_Control_Create() failed\n");
        return 0;
    }
    return 1;
}

std::unique_ptr<kvn_edid_mgr_hardware> create_edid_mgr_hardware(kvn_adl_library& library) {
    if (!LoadAdlLibrary(library)) return nullptr;
    return std::make_unique<kvn_edid_mgr_hardware_amd>(library);
}

int ApplyConnectionData(kvn_adl_library& library, const kvn_adl_connection_data& data, int adapter_index,
                        const kvn_adl_device_port& port) {
    // Both calls are made before the results are compared. Results of -1 and -3 return -1, while 0
    // and -3 return -3.
    const int set_result = library.connection_data_set(adapter_index, port, data);
    const int mode_result = library.emulation_mode_set(adapter_index, port, kvn_adl_emulation_always);
    return set_result != 0 ? set_result : mode_result;
}
