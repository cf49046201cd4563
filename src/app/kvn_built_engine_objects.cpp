/*
 * Supplies the functions that make and take down seven of the engine objects. Calling install only
 * enters them in the table; the objects appear when the table's owner runs the making functions,
 * and the members here hold them until the matching take-down. The text renderer and the skin
 * atlas are also published in the application context as plain pointers, which are withdrawn
 * before the objects are destroyed.
 */
#include "app/kvn_built_engine_objects.h"

#include "app/kvn_engine_objects.h"
#include "clips/kvn_clip_sync_reference.h"
#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_heapmanager.h"
#include "foundation/text/kvn_gltext_renderer.h"
#include "render/kvn_effectmanager.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/skin/kvn_skin_atlas.h"

// The settings and the dialogs are kept by reference and must outlive this object. The effect
// environment is ready from here on, because the effect manager receives it when it is made later.
kvn_built_engine_objects::kvn_built_engine_objects(kvn_config& config, kvn_modal_dialogs& dialogs,
                                                   kvn_render_size_source& render_size,
                                                   std::function<kvn_render*()> master_output)
    : config_(config), dialogs_(dialogs), effect_environment_(render_size, std::move(master_output)) {}

// Defined here, where the classes behind the unique_ptr members are complete and can be deleted.
kvn_built_engine_objects::~kvn_built_engine_objects() = default;

// Null until the effect manager has been made and again after its take-down; the library accessor
// below returns the same object through its other interface.
kvn_effect_renderer* kvn_built_engine_objects::effect_renderer() const { return effect_manager_.get(); }

kvn_effect_library* kvn_built_engine_objects::effect_library() const { return effect_manager_.get(); }

void kvn_built_engine_objects::take_down_configuration() {
    // Without this check a take-down with no preceding making step, or a second one, would write
    // the file again.
    if (!configuration_) return;
    // A failed write is reported but does not stop the take-down.
    if (!configuration_->save())
        KVN_ERROR("C005: Cannot write the configuration file " + configuration_->file_path().string());
    configuration_ = nullptr;
}

// The functions capture this, so this object must stay alive for as long as the table may call
// them.
void kvn_built_engine_objects::install(kvn_engine_objects& objects) {
    objects.install(kvn_engine_object::heap_cache, {[this] { heap_cache_ = kvn_heapmanager_acquire(); },
                                                    [this] {
                                                        // Keeps the release paired with an acquire that
                                                        // returned a cache; the pointer is cleared first so
                                                        // that it never refers to a released one.
                                                        if (!heap_cache_) return;
                                                        heap_cache_ = nullptr;
                                                        kvn_heapmanager_release();
                                                    },
                                                    {}});
    // Only points at the caller's settings store, so the take-down saves it and lets go without
    // deleting it.
    objects.install(kvn_engine_object::configuration,
                    {[this] { configuration_ = &config_; }, [this] { take_down_configuration(); }, {}});
    objects.install(kvn_engine_object::overlay_text,
                    {[this] {
                         overlay_text_ = std::make_unique<gltext_renderer>();
                         kvn_app_context::current().install(overlay_text_.get());
                     },
                     [this] {
                         // The cast selects the overload, since a bare nullptr would fit the skin
                         // atlas's install just as well. Withdrawing the pointer before the reset
                         // leaves the context no dangling renderer.
                         kvn_app_context::current().install(static_cast<gltext_renderer*>(nullptr));
                         overlay_text_.reset();
                     },
                     {}});
    // The effect manager scans the effects folder as it is made.
    objects.install(kvn_engine_object::effect_manager, {[this] {
                                                            effect_manager_ = std::make_unique<kvn_effectmanager>(
                                                                kvn_effectmanager::default_effects_folder(),
                                                                effect_environment_, dialogs_, config_);
                                                        },
                                                        [this] { effect_manager_.reset(); },
                                                        {}});
    objects.install(kvn_engine_object::clip_sync_reference,
                    {[this] { clip_sync_reference_ = std::make_unique<kvn_clip_sync_reference>(); },
                     [this] { clip_sync_reference_.reset(); },
                     {}});
    objects.install(kvn_engine_object::widget_registry,
                    {[this] { widget_registry_ = std::make_unique<kvn_widgetregistry>(); },
                     [this] { widget_registry_.reset(); },
                     {}});
    // The skin texture comes from the texture pool, which the media cache
    // has filled by then.
    objects.install(kvn_engine_object::skin_atlas,
                    {[this] {
                         skin_atlas_ = std::make_unique<kvn_skin_atlas>();
                         kvn_app_context::current().install(skin_atlas_.get());
                     },
                     [this] {
                         // Same order as for the text renderer: withdrawn from the context first,
                         // then destroyed.
                         kvn_app_context::current().install(static_cast<kvn_skin_atlas*>(nullptr));
                         skin_atlas_.reset();
                     },
                     {}});
}
