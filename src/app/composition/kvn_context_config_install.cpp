/*
 * Each object remembers the pointer that install returned, so nested ones must be destroyed in
 * reverse order.
 */
#include "app/composition/kvn_context_config_install.h"

#include "widgets/kvn_app_context.h"

kvn_context_config_install::kvn_context_config_install(kvn_config& store)
    : replaced_(kvn_app_context::current().install(&store)) {}

kvn_context_config_install::~kvn_context_config_install() { kvn_app_context::current().install(replaced_); }
