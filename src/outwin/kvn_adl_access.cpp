/*
 * Finds the displays that are both connected and mapped, and how many graphics cards drive them,
 * by walking the display library's adapter records. open() loads the library if needed and resets
 * the counters, then hands each record to count_displays_of. That method moves the card count and
 * ordinal on before add_display runs, because add_display stamps the current ordinal into the new
 * entry. Position and size come from the settings query, not from the library.
 */
#include "outwin/kvn_adl_access.h"

#include <algorithm>

#include <wx/string.h>

#include "foundation/desktop/kvn_monitor_info.h"

namespace {

bool is_connected_and_mapped(const kvn_adl_display_record& display) {
    const int both = kvn_adl_display_connected | kvn_adl_display_mapped;
    // Comparing with the whole mask demands both bits; a plain non-zero test would let through a
    // display that is connected but not mapped.
    return (display.info_value & both) == both;
}

}  // namespace

const std::vector<std::string>& kvn_adl_access::required_entry_points() {
    static const std::vector<std::string> names = {
        "ADL_Main_Control_Create",     "ADL_Main_Control_Destroy",    "ADL_Adapter_NumberOfAdapters_Get",
        "ADL_Adapter_AdapterInfo_Get", "ADL_Display_DisplayInfo_Get", "ADL_Adapter_Active_Get",
        "ADL_Display_Position_Get",    "ADL_Display_Size_Get",        "ADL_Display_Modes_Get",
        "ADL_Display_Property_Get"};
    return names;
}

const std::vector<std::string>& kvn_adl_access::library_files() {
    static const std::vector<std::string> files = {"atiadlxx.dll", "atiadlxy.dll"};
    return files;
}

kvn_adl_access::kvn_adl_access(kvn_adl_library& library, kvn_adl_settings_query settings)
    : library_(library), settings_(std::move(settings)) {}

bool kvn_adl_access::load_library() {
    const auto& files = library_files();
    // any_of stops at the first file that loads, so the second name is tried only after the first
    // has failed.
    const bool loaded =
        std::any_of(files.begin(), files.end(), [this](const std::string& f) { return library_.load(f); });
    if (!loaded) return false;
    for (const std::string& name : required_entry_points())
        if (!library_.has_entry_point(name)) return false;
    // The library reports success as 0.
    return library_.create_context() == 0;
}

bool kvn_adl_access::open() {
    gpu_count_ = 0;
    recorded_bus_ = 0;
    adapter_ordinal_ = 0;
    if (!library_.is_loaded() && !load_library()) return false;
    const int count = library_.adapter_count();
    // No adapters is still a successful open: the result is true with a GPU count of 0.
    if (count <= 0) return true;
    for (const kvn_adl_adapter_record& adapter : library_.adapter_records(count)) count_displays_of(adapter);
    return true;
}

void kvn_adl_access::count_displays_of(const kvn_adl_adapter_record& adapter) {
    if (!library_.is_adapter_active(adapter.adapter_index)) return;
    for (const kvn_adl_display_record& display : library_.displays_of(adapter.adapter_index)) {
        // A display can be listed under an adapter record it does not belong to; only the record
        // matching its logical adapter enters it.
        if (!is_connected_and_mapped(display) || display.logical_adapter_index != adapter.adapter_index) continue;
        // Several adapter records of one graphics card share its bus number.
        if (recorded_bus_ == 0) {
            ++gpu_count_;
            recorded_bus_ = adapter.bus_number;
        } else if (adapter.bus_number != recorded_bus_) {
            // The comparison is with the bus recorded last. Displays on buses 3, 3 and 5 give a
            // GPU count of 1, 1, 2 and ordinals 0, 0, 1.
            ++gpu_count_;
            recorded_bus_ = adapter.bus_number;
            ++adapter_ordinal_;
        }
        add_display(adapter, display);
    }
}

void kvn_adl_access::add_display(const kvn_adl_adapter_record& adapter, const kvn_adl_display_record& display) {
    kvn_adl_display record;
    record.adapter_ordinal = adapter_ordinal_;
    // Taken before the push_back below, so an empty list yields number 1.
    record.display_number = static_cast<int>(displays_.size()) + 1;
    record.logical_display_index = display.logical_display_index;
    record.display_name = adapter.display_name;
    // Calling an empty std::function would throw, so without a query the position and size stay 0.
    const kvn_adl_display_settings current = settings_ ? settings_(adapter.display_name) : kvn_adl_display_settings{};
    record.x = current.x;
    record.y = current.y;
    record.width = current.width;
    record.height = current.height;
    displays_.push_back(std::move(record));
}

int kvn_adl_access::display_count_on_gpu(int adapter_ordinal) const {
    return static_cast<int>(
        std::count_if(displays_.begin(), displays_.end(),
                      [adapter_ordinal](const kvn_adl_display& d) { return d.adapter_ordinal == adapter_ordinal; }));
}

kvn_adl_display_settings kvn_adl_monitor_settings(const std::string& device_name) {
    const std::wstring wanted = wxString::FromUTF8(device_name).ToStdWstring();
    for (const kvn_monitor_info& monitor : enumerate_monitors()) {
        if (monitor.device_name != wanted) continue;
        return {monitor.geometry.x, monitor.geometry.y, monitor.mode_width, monitor.mode_height};
    }
    return {};
}
