// The editor and the status field as engine objects: their engine slots
// make them when the main canvas's OpenGL starts, and both go on the widget
// registry's top layer. The shut-down never destroys them through their
// slots; the registry deletes its top-layer widgets when it goes (a test
// may destroy them through the slots before). The editor is made with the
// composition's clip services, editor shell and show model, the status
// field with the editor shell, which shows its status texts there.
// Installing also registers the main layout host that places them
// (kvn_shell_layout_host), which this object owns.
//
// GUI thread only.
#pragma once
#include "app/composition/kvn_shell_layout_host.h"
#include "foundation/refs/kvn_wptr.h"

class kvn_composition;
class kvn_editor;
class kvn_linksunten;

class kvn_editor_engine_slots {
public:
    kvn_editor_engine_slots();
    ~kvn_editor_engine_slots();
    kvn_editor_engine_slots(const kvn_editor_engine_slots&) = delete;
    kvn_editor_engine_slots& operator=(const kvn_editor_engine_slots&) = delete;

    // Fills the editor and status field slots of the composition's table
    // (the composition must outlive the slots) and registers the layout
    // host.
    void install(kvn_composition& composition);
    // Empties the two slots and unregisters the layout host (the objects
    // must be destroyed first).
    void uninstall(kvn_composition& composition);

    // The objects while they exist, else null.
    kvn_editor* editor() const;
    kvn_linksunten* status_field() const;
    kvn_shell_layout_host& layout_host() { return layout_host_; }

private:
    // The widget registry owns top-layer widgets and deletes them when it
    // goes at shut-down; these only refer to them.
    kvn_wptr<kvn_editor> editor_;
    kvn_wptr<kvn_linksunten> status_field_;
    kvn_shell_layout_host layout_host_;
};
