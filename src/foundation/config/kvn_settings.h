// The settings vocabulary: every setting that the program keeps in the
// configuration store, with its section, key, type and the default its
// readers pass. The entries themselves are in kvn_settings_catalogue.def.
//
// Readers use the typed descriptors with kvn_config::get / set / bind:
//     int rate = cfg->get(kvn_settings::performance_framerate);
#pragma once
#include <span>
#include <string>
#include <string_view>

enum class kvn_setting_kind { int_value, bool_value, double_value, string_value, string_list, int_list };

// Flags of a catalogue entry.
enum kvn_setting_flag : unsigned {
    KVN_PLAIN = 0,
    KVN_BOUND = 1u << 0,            // some reader binds it to a static variable
    KVN_WRITTEN_ONLY = 1u << 1,     // written by the program, never read back
    KVN_RUNTIME_DEFAULT = 1u << 2,  // readers compute the default at run time
    KVN_DEFAULT_VARIES = 1u << 3,   // readers pass different defaults (see note)
};

struct kvn_int_setting {
    std::string_view section, key;
    int fallback;
};
struct kvn_bool_setting {
    std::string_view section, key;
    bool fallback;
};
struct kvn_double_setting {
    std::string_view section, key;
    double fallback;
};
struct kvn_string_setting {
    std::string_view section, key;
    std::string_view fallback;
};
struct kvn_string_list_setting {
    std::string_view section, key;
};
// The default of an int list is kept in its stored text form ("1;1;2;2;").
struct kvn_int_list_setting {
    std::string_view section, key;
    std::string_view fallback;
};

// One catalogue entry, for listing and checking the whole vocabulary.
struct kvn_setting_info {
    std::string_view name;  // identifier of the typed descriptor
    std::string_view section;
    std::string_view key;
    kvn_setting_kind kind;
    int int_default;                // int and bool
    double double_default;          // double
    std::string_view text_default;  // string, int list (stored form)
    std::string_view readers;       // subsystems that read it, blank separated
    unsigned flags;
    std::string_view note;
};

namespace kvn_settings {

#define KVN_SETTING_INT(name, section, key, def, readers, flags, note) \
    inline constexpr kvn_int_setting name{section, key, def};
#define KVN_SETTING_BOOL(name, section, key, def, readers, flags, note) \
    inline constexpr kvn_bool_setting name{section, key, def};
#define KVN_SETTING_DOUBLE(name, section, key, def, readers, flags, note) \
    inline constexpr kvn_double_setting name{section, key, def};
#define KVN_SETTING_STRING(name, section, key, def, readers, flags, note) \
    inline constexpr kvn_string_setting name{section, key, def};
#define KVN_SETTING_STRING_LIST(name, section, key, readers, flags, note) \
    inline constexpr kvn_string_list_setting name{section, key};
#define KVN_SETTING_INT_LIST(name, section, key, def, readers, flags, note) \
    inline constexpr kvn_int_list_setting name{section, key, def};
#include "foundation/config/kvn_settings_catalogue.def"
#undef KVN_SETTING_INT
#undef KVN_SETTING_BOOL
#undef KVN_SETTING_DOUBLE
#undef KVN_SETTING_STRING
#undef KVN_SETTING_STRING_LIST
#undef KVN_SETTING_INT_LIST

// Every entry with a fixed section and key, in catalogue order.
std::span<const kvn_setting_info> catalogue();

}  // namespace kvn_settings
