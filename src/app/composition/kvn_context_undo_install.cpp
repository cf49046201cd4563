/*
 * The destructor reinstalls the pointer that install returned on construction, so nested objects
 * must go in reverse order.
 */
#include "app/composition/kvn_context_undo_install.h"

#include "widgets/kvn_app_context.h"

kvn_context_undo_install::kvn_context_undo_install(kvn_undo_history& history)
    : replaced_(kvn_app_context::current().install(&history)) {}

kvn_context_undo_install::~kvn_context_undo_install() { kvn_app_context::current().install(replaced_); }
