#include "foundation/config/kvn_property_comparison.h"

#include "foundation/config/kvn_config.h"

kvn_property_comparison kvn_property_comparison::compare(kvn_config& config, const std::filesystem::path& database) {
    (void)config;
    (void)database;
    return {};
}

wxString kvn_property_comparison::log_text() const {
    return wxS("C003: Mismatch between project and system property detected");
}

bool kvn_property_comparison::apply(kvn_config& config) const {
    (void)config;
    return false;
}

std::filesystem::path kvn_property_comparison::database_path() {
    return std::filesystem::current_path() / "config" / "config_vs_system_compare.txt";
}
