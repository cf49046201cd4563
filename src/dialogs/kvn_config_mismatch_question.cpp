#include "dialogs/kvn_config_mismatch_question.h"

#include "foundation/config/kvn_property_comparison.h"
#include "foundation/desktop/kvn_modal_dialogs.h"

void kvn_ask_config_mismatch(kvn_modal_dialogs& dialogs, wxWindow* parent, kvn_property_comparison& comparison) {
    (void)dialogs;
    (void)parent;
    (void)comparison;
}
