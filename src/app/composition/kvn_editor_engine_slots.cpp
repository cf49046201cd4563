#include "app/composition/kvn_editor_engine_slots.h"

#include <memory>

#include "app/composition/kvn_composition.h"
#include "app/composition/kvn_set_wiring.h"
#include "app/composition/kvn_shell_layout_host.h"
#include "app/composition/kvn_track_wiring.h"
#include "app/kvn_engine_objects.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_linksunten.h"
#include "widgets/kvn_app_context.h"

namespace {

// The widget registry owns top-layer widgets and deletes them when it goes
// at shut-down; the slots only refer to them.
kvn_wptr<kvn_editor>& editor_ref() {
    static kvn_wptr<kvn_editor> ref;
    return ref;
}

kvn_wptr<kvn_linksunten>& status_field_ref() {
    static kvn_wptr<kvn_linksunten> ref;
    return ref;
}

// A new widget held by the widget registry (which must exist).
template <class T, class... Args>
kvn_wptr<T> make_registered(Args&... args) {
    auto made = std::make_unique<T>(args...);
    kvn_wptr<T> ref(made.get());
    made.release();  // the registry's strong reference keeps it from here on
    return ref;
}

}  // namespace

kvn_editor* engine_editor() { return editor_ref().target(); }

kvn_linksunten* engine_status_field() { return status_field_ref().target(); }

kvn_shell_layout_host& shell_layout_host() {
    static kvn_shell_layout_host host;
    return host;
}

void kvn_install_editor_engine_objects(kvn_composition& composition) {
    kvn_engine_objects& objects = composition.engine_objects();
    objects.install(kvn_engine_object::editor,
                    {[&composition] {
                         editor_ref() = make_registered<kvn_editor>(kvn_app_clip_services(), composition.editor_shell(),
                                                                    shell_layout_host().layout_memory());
                         editor_ref()->attach(static_cast<kvn_show_model&>(composition));
                     },
                     [] { editor_ref().destroy_target(); }, [] { return static_cast<kvn_widget*>(engine_editor()); }});
    objects.install(kvn_engine_object::status_field, {[&composition] {
                                                          status_field_ref() = make_registered<kvn_linksunten>();
                                                          status_field_ref()->attach(composition.editor_shell());
                                                      },
                                                      [] { status_field_ref().destroy_target(); },
                                                      [] { return static_cast<kvn_widget*>(engine_status_field()); }});
    kvn_app_context::current().install(static_cast<kvn_main_layout_host*>(&shell_layout_host()));
}

void kvn_uninstall_editor_engine_objects(kvn_composition& composition) {
    kvn_engine_objects& objects = composition.engine_objects();
    objects.clear(kvn_engine_object::editor);
    objects.clear(kvn_engine_object::status_field);
    kvn_app_context& context = kvn_app_context::current();
    if (context.main_layout_host() == &shell_layout_host())
        context.install(static_cast<kvn_main_layout_host*>(nullptr));
}
