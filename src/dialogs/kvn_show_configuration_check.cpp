/*
 * Compares the running configuration with the show's and lets the user settle the differences. The
 * question's own result is not used: the choices reach apply() through the comparison object, so
 * both calls need the same one.
 */
#include "dialogs/kvn_show_configuration_check.h"

#include "dialogs/kvn_config_mismatch_question.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_property_comparison.h"
#include "foundation/report/kvn_report.h"

bool kvn_compare_show_configuration(kvn_config& config, kvn_modal_dialogs& dialogs, wxWindow* parent) {
    if (!config.has_show_configuration()) return false;
    kvn_property_comparison comparison =
        kvn_property_comparison::compare(config, kvn_property_comparison::database_path());
    if (comparison.empty()) return false;
    KVN_INFO(comparison.log_text());
    kvn_ask_config_mismatch(dialogs, parent, comparison);
    return comparison.apply(config);
}
