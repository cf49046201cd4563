// The editor and the status field as engine objects: their engine slots
// make them when the main canvas's OpenGL starts, and both go on the widget
// registry's top layer. The shut-down never destroys them through their
// slots; the registry deletes its top-layer widgets when it goes (a test
// may destroy them through the slots before). Installing also registers
// the main layout host that places them (kvn_shell_layout_host) and hooks
// the kiosk overlay into the frame.
//
// GUI thread only.
#pragma once

class kvn_editor;
class kvn_linksunten;
class kvn_shell_layout_host;

// Fills the editor and status field slots, registers the layout host and
// installs the shell's kiosk overlay hook.
void kvn_install_editor_engine_objects();
// Empties the two slots, unregisters the layout host and removes the hook
// (the objects must be destroyed first).
void kvn_uninstall_editor_engine_objects();

// The objects while they exist, else null.
kvn_editor* engine_editor();
kvn_linksunten* engine_status_field();
// The one layout host.
kvn_shell_layout_host& shell_layout_host();
