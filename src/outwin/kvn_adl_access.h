// What the graphics vendor's display library tells the output-window set-up:
// how many graphics adapters drive connected and mapped displays, and which
// displays those are. The answers decide whether an output window may use
// the DirectGMA transfer mode. Machines without the library work: then no
// adapter and no display is known.
//
// kvn_adl_access holds one library's answers; the composition makes one for
// the system's library (kvn_adl_null_library here, with display settings from
// kvn_adl_monitor_settings), which the output-window creation of start-up
// opens once.
//
// Threads: GUI thread, during start-up and whenever a set-up is applied.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/display/kvn_adl_library.h"

// One mapped display.
struct kvn_adl_display {
    int adapter_ordinal = 0;  // 0 for the first counted adapter, then 1, ...
    int display_number = 0;   // 1 for the first listed display, over all adapters
    int logical_display_index = 0;
    int x = 0;  // desktop position and pixel size of its current mode
    int y = 0;
    int width = 0;
    int height = 0;
    std::string display_name;  // the adapter's display device name
};

// The current settings of a display device, as the monitor layer knows them.
struct kvn_adl_display_settings {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
// Asked for each mapped display by its device name; all 0 when unknown.
using kvn_adl_settings_query = std::function<kvn_adl_display_settings(const std::string& device_name)>;

class kvn_adl_access {
public:
    // The entry points a usable library has, in the order they are looked up.
    static const std::vector<std::string>& required_entry_points();
    // The library files tried, in order.
    static const std::vector<std::string>& library_files();

    kvn_adl_access(kvn_adl_library& library, kvn_adl_settings_query settings);

    // Loads the library when it is not loaded, creates its context and
    // counts adapters and mapped displays. False when no library file loads,
    // an entry point is missing or the context cannot be created; the caller
    // reports that. The display list is only ever appended to.
    bool open();

    int gpu_count() const { return gpu_count_; }
    const std::vector<kvn_adl_display>& displays() const { return displays_; }
    // The number of listed displays with that adapter ordinal.
    int display_count_on_gpu(int adapter_ordinal) const;

private:
    bool load_library();
    void count_displays_of(const kvn_adl_adapter_record& adapter);
    void add_display(const kvn_adl_adapter_record& adapter, const kvn_adl_display_record& display);

    kvn_adl_library& library_;
    kvn_adl_settings_query settings_;
    int gpu_count_ = 0;
    int recorded_bus_ = 0;  // 0: none recorded
    int adapter_ordinal_ = 0;
    std::vector<kvn_adl_display> displays_;
};

// The monitor layer's current settings of the named output (all 0 when
// no monitor has that name).
kvn_adl_display_settings kvn_adl_monitor_settings(const std::string& device_name);
