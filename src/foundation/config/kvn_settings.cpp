/*
 * Turns the settings catalogue into one constant table for listing and checking. The entry macros
 * are defined to yield table rows, the .def file is included between them, and they are undefined
 * again. The header expands the same .def into the typed descriptors, so one entry there feeds
 * both. The rows are filled by position, so the macros must follow the field order of
 * kvn_setting_info.
 */
#include "foundation/config/kvn_settings.h"

namespace kvn_settings {
namespace {

// The same entries as the typed descriptors, as one table of records.
constexpr kvn_setting_info entries[] = {
#define KVN_SETTING_INT(name, section, key, def, readers, flags, note) \
    {#name, section, key, kvn_setting_kind::int_value, def, 0.0, "", readers, flags, note},
#define KVN_SETTING_BOOL(name, section, key, def, readers, flags, note) \
    {#name, section, key, kvn_setting_kind::bool_value, (def) ? 1 : 0, 0.0, "", readers, flags, note},
#define KVN_SETTING_DOUBLE(name, section, key, def, readers, flags, note) \
    {#name, section, key, kvn_setting_kind::double_value, 0, def, "", readers, flags, note},
#define KVN_SETTING_STRING(name, section, key, def, readers, flags, note) \
    {#name, section, key, kvn_setting_kind::string_value, 0, 0.0, def, readers, flags, note},
#define KVN_SETTING_STRING_LIST(name, section, key, readers, flags, note) \
    {#name, section, key, kvn_setting_kind::string_list, 0, 0.0, "", readers, flags, note},
#define KVN_SETTING_INT_LIST(name, section, key, def, readers, flags, note) \
    {#name, section, key, kvn_setting_kind::int_list, 0, 0.0, def, readers, flags, note},
#include "foundation/config/kvn_settings_catalogue.def"
#undef KVN_SETTING_INT
#undef KVN_SETTING_BOOL
#undef KVN_SETTING_DOUBLE
#undef KVN_SETTING_STRING
#undef KVN_SETTING_STRING_LIST
#undef KVN_SETTING_INT_LIST
};

}  // namespace

// The span points at static data, so it stays valid for the whole run.
std::span<const kvn_setting_info> catalogue() { return entries; }

}  // namespace kvn_settings
