// The graphics vendor's display library as the output-window set-up asks it:
// loading one of its library files, finding its entry points by name,
// creating its context, and reading its adapter and display records.
//
// Backends: kvn_adl_null_library (this system has no such library: nothing
// loads) and, in tests, a fake that supplies adapter and display records.
// Callers: the display library access of the output-window start-up, on the
// GUI thread during start-up; no member is called concurrently.
#pragma once
#include <string>
#include <vector>

// One adapter record, the fields the program uses.
struct kvn_adl_adapter_record {
    int adapter_index = 0;
    int bus_number = 0;        // PCI bus number
    std::string display_name;  // the adapter's display device name
};

// One entry of an adapter's display list.
struct kvn_adl_display_record {
    int logical_display_index = 0;
    int logical_adapter_index = 0;
    int info_value = 0;  // bits: kvn_adl_display_connected, kvn_adl_display_mapped
};

inline constexpr int kvn_adl_display_connected = 1 << 0;
inline constexpr int kvn_adl_display_mapped = 1 << 1;

class kvn_adl_library {
public:
    virtual ~kvn_adl_library() = default;

    // Loads the library file of that name; false when it cannot be loaded.
    // Once one load succeeded, is_loaded() stays true.
    virtual bool load(const std::string& file_name) = 0;
    virtual bool is_loaded() const = 0;
    // True when the loaded library has the named entry point.
    virtual bool has_entry_point(const std::string& name) const = 0;
    // Creates the library's context; 0 on success, as the library answers.
    virtual int create_context() = 0;
    // The number of adapter records (0 or less: none).
    virtual int adapter_count() = 0;
    // count zeroed records filled by the library.
    virtual std::vector<kvn_adl_adapter_record> adapter_records(int count) = 0;
    virtual bool is_adapter_active(int adapter_index) = 0;
    // The displays the library lists for the adapter (empty on failure).
    virtual std::vector<kvn_adl_display_record> displays_of(int adapter_index) = 0;
};
