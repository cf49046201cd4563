// The editor and the status field as engine objects: their engine slots
// make them when the main canvas's OpenGL starts, and both go on the widget
// registry's top layer. The shut-down never destroys them through their
// slots; the registry deletes its top-layer widgets when it goes (a test
// may destroy them through the slots before). The editor is handed the
// composition's editor shell and show model as it is made, the status field
// the editor shell, which shows its status texts there. Installing also
// registers the main layout host that places them (kvn_shell_layout_host)
// and the set's services.
//
// GUI thread only.
#pragma once

class kvn_composition;
class kvn_editor;
class kvn_linksunten;
class kvn_shell_layout_host;

// Fills the editor and status field slots (with the composition's editor
// shell and show model; the composition must outlive the slots) and
// registers the layout host.
void kvn_install_editor_engine_objects(kvn_composition& composition);
// Empties the two slots and unregisters the layout host (the objects must
// be destroyed first).
void kvn_uninstall_editor_engine_objects(kvn_composition& composition);

// The objects while they exist, else null.
kvn_editor* engine_editor();
kvn_linksunten* engine_status_field();
// The one layout host.
kvn_shell_layout_host& shell_layout_host();
