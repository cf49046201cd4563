/*
 * Puts make, destroy and lookup callbacks for two widgets into the composition's engine table.
 * Installing builds neither widget; each appears when its slot's make callback runs, and the
 * references kept here then answer the lookups. The callbacks capture this object and the
 * composition, and the destructor does not empty the slots, so uninstall has to run while both
 * still exist.
 */
#include "app/composition/kvn_editor_engine_slots.h"

#include "app/composition/kvn_composition.h"
#include "app/composition/kvn_make_registered.h"
#include "app/kvn_engine_objects.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_linksunten.h"
#include "widgets/kvn_app_context.h"

kvn_editor_engine_slots::kvn_editor_engine_slots() : layout_host_(this) {}

kvn_editor_engine_slots::~kvn_editor_engine_slots() = default;

kvn_editor* kvn_editor_engine_slots::editor() const { return editor_.target(); }

kvn_linksunten* kvn_editor_engine_slots::status_field() const { return status_field_.target(); }

void kvn_editor_engine_slots::install(kvn_composition& composition) {
    kvn_engine_objects& objects = composition.engine_objects();
    objects.install(kvn_engine_object::editor,
                    {[this, &composition] {
                         // The layout memory belongs to layout_host_, a member here, which exists
                         // before a slot can be filled.
                         editor_ = kvn_make_registered<kvn_editor>(
                             composition.clip_services(), composition.editor_shell(), layout_host_.layout_memory());
                         editor_->attach(static_cast<kvn_show_model&>(composition));
                     },
                     [this] { editor_.destroy_target(); }, [this] { return static_cast<kvn_widget*>(editor()); }});
    objects.install(kvn_engine_object::status_field, {[this, &composition] {
                                                          status_field_ = kvn_make_registered<kvn_linksunten>();
                                                          status_field_->attach(composition.editor_shell());
                                                      },
                                                      [this] { status_field_.destroy_target(); },
                                                      [this] { return static_cast<kvn_widget*>(status_field()); }});
    // The cast selects the install overload for the layout host, since the context fills its other
    // slots through the same name.
    kvn_app_context::current().install(static_cast<kvn_main_layout_host*>(&layout_host_));
}

void kvn_editor_engine_slots::uninstall(kvn_composition& composition) {
    kvn_engine_objects& objects = composition.engine_objects();
    objects.clear(kvn_engine_object::editor);
    objects.clear(kvn_engine_object::status_field);
    kvn_app_context& context = kvn_app_context::current();
    // A host that someone else installed in the meantime stays in place. The null is typed because
    // the overloads differ only by pointer type.
    if (context.main_layout_host() == &layout_host_) context.install(static_cast<kvn_main_layout_host*>(nullptr));
}
