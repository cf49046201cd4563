/*
 * Sends a clipboard command to one widget, the ImGui target if there is one, else the registry's
 * last pressed widget, by running that widget's own hook.
 */
#include "editor/kvn_clipboard_commands.h"

#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_widget.h"

namespace {

void run_hook(kvn_clipboard_command command, kvn_widget& target) {
    switch (command) {
        case kvn_clipboard_command::cut: target.cut(); break;
        case kvn_clipboard_command::copy: target.copy(); break;
        case kvn_clipboard_command::paste: target.paste(); break;
    }
}

}  // namespace

void kvn_run_clipboard_command(kvn_widgetregistry* registry, kvn_clipboard_command command,
                               const kvn_wptr<kvn_widget>& imgui_target) {
    if (!registry) return;
    if (imgui_target) {
        run_hook(command, *imgui_target);
        return;
    }
    // Copied so that the hook may change the registry's references.
    const kvn_wptr<kvn_widget> pressed = registry->last_pressed_widget;
    if (!pressed) return;
    // Recorded before the hook runs, so the source is known even if a cut changes the registry; a
    // paste must not overwrite it.
    if (command != kvn_clipboard_command::paste) registry->copied_widget = pressed;
    run_hook(command, *pressed);
}
