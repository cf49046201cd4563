/*
 * Keeps one process-wide dialog function in a function-local static, which is made on first use
 * and stays empty until the setter replaces it.
 */
#include "widgetkinds/kvn_intcontrol_settings.h"

#include <utility>

namespace {
kvn_intcontrol_settings_dialog& installed_intcontrol_settings_dialog() {
    static kvn_intcontrol_settings_dialog dialog;
    return dialog;
}
}  // namespace

void set_intcontrol_settings_dialog(kvn_intcontrol_settings_dialog dialog) {
    installed_intcontrol_settings_dialog() = std::move(dialog);
}

const kvn_intcontrol_settings_dialog& intcontrol_settings_dialog() { return installed_intcontrol_settings_dialog(); }
