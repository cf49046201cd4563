#include "app/kvn_engine_objects.h"

#include <memory>
#include <stdexcept>

#include "clips/kvn_clip_sync_reference.h"
#include "foundation/config/kvn_config.h"
#include "foundation/system/kvn_heapmanager.h"
#include "foundation/text/kvn_gltext_renderer.h"
#include "render/kvn_system_effect_renderer.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_skin_atlas.h"
#include "widgets/kvn_widgetregistry.h"

namespace {

constexpr const char* object_names[kvn_engine_object_count] = {
    "heap cache",
    "configuration store",
    "overlay text renderer",
    "global media cache",
    "audio output manager",
    "effect manager",
    "clip synchronisation reference",
    "Wii remote receiver",
    "OSC",
    "DMX receiver",
    "MIDI receiver",
    "timer receiver",
    "keyboard receiver",
    "TUIO receiver",
    "TCP text-command receiver",
    "widget registry",
    "track manager",
    "layer manager",
    "master output",
    "editor",
    "status field",
    "file browser",
    "skin atlas",
    "audio analyzer",
};

kvn_heapmanager* heap_cache = nullptr;
kvn_config* configuration = nullptr;
std::unique_ptr<gltext_renderer> overlay_text;
std::unique_ptr<kvn_widgetregistry> widget_registry;
std::unique_ptr<kvn_skin_atlas> skin_atlas;
std::unique_ptr<kvn_system_effect_renderer> effect_renderer;

int index_of(kvn_engine_object object) {
    const int index = static_cast<int>(object) - 1;
    if (index < 0 || index >= kvn_engine_object_count) throw std::out_of_range("no such engine object");
    return index;
}

}  // namespace

const char* engine_object_name(kvn_engine_object object) { return object_names[index_of(object)]; }

kvn_engine_objects& kvn_engine_objects::instance() {
    static kvn_engine_objects objects;
    return objects;
}

kvn_engine_slot& kvn_engine_objects::slot(kvn_engine_object object) { return slots_[index_of(object)]; }

const kvn_engine_slot& kvn_engine_objects::slot(kvn_engine_object object) const { return slots_[index_of(object)]; }

void kvn_engine_objects::install(kvn_engine_object object, kvn_engine_slot filled) { slot(object) = std::move(filled); }

void kvn_engine_objects::clear(kvn_engine_object object) { slot(object) = kvn_engine_slot{}; }

bool kvn_engine_objects::is_installed(kvn_engine_object object) const { return static_cast<bool>(slot(object).create); }

void kvn_engine_objects::create(kvn_engine_object object) {
    if (observer) observer(step::create, object);
    if (const auto& make = slot(object).create) make();
}

void kvn_engine_objects::destroy(kvn_engine_object object) {
    if (observer) observer(step::destroy, object);
    if (const auto& take_down = slot(object).destroy) take_down();
}

void kvn_engine_objects::add_to_top_layer(kvn_engine_object object) {
    if (observer) observer(step::top_layer, object);
    const auto& widget_of = slot(object).top_layer_widget;
    kvn_widgetregistry* registry = kvn_app_context::current().registry();
    if (!widget_of || !registry) return;
    if (kvn_widget* widget = widget_of()) registry->add_top_layer_widget_ptr(widget);
}

void install_built_engine_objects() {
    kvn_engine_objects& objects = kvn_engine_objects::instance();
    objects.install(kvn_engine_object::heap_cache, {[] { heap_cache = kvn_heapmanager_acquire(); },
                                                    [] {
                                                        if (!heap_cache) return;
                                                        heap_cache = nullptr;
                                                        kvn_heapmanager_release();
                                                    },
                                                    {}});
    objects.install(kvn_engine_object::configuration, {[] { configuration = kvn_config_acquire(); },
                                                       [] {
                                                           if (!configuration) return;
                                                           configuration = nullptr;
                                                           kvn_config_release();
                                                       },
                                                       {}});
    objects.install(kvn_engine_object::overlay_text,
                    {[] {
                         overlay_text = std::make_unique<gltext_renderer>();
                         kvn_app_context::current().install(overlay_text.get());
                     },
                     [] {
                         kvn_app_context::current().install(static_cast<gltext_renderer*>(nullptr));
                         overlay_text.reset();
                     },
                     {}});
    // The effect renderer: so far the media kinds' system effects.
    objects.install(kvn_engine_object::effect_manager,
                    {[] {
                         effect_renderer = std::make_unique<kvn_system_effect_renderer>(
                             kvn_system_effect_renderer::default_effects_folder());
                         set_effect_renderer(effect_renderer.get());
                     },
                     [] {
                         set_effect_renderer(nullptr);
                         effect_renderer.reset();
                     },
                     {}});
    objects.install(kvn_engine_object::clip_sync_reference,
                    {[] { kvn_shared_wptr_acquire(); }, [] { kvn_shared_wptr_release(); }, {}});
    objects.install(
        kvn_engine_object::widget_registry,
        {[] { widget_registry = std::make_unique<kvn_widgetregistry>(); }, [] { widget_registry.reset(); }, {}});
    // The skin texture comes from the texture pool, which the media cache
    // has filled by then.
    objects.install(kvn_engine_object::skin_atlas,
                    {[] {
                         skin_atlas = std::make_unique<kvn_skin_atlas>();
                         kvn_app_context::current().install(skin_atlas.get());
                     },
                     [] {
                         kvn_app_context::current().install(static_cast<kvn_skin_atlas*>(nullptr));
                         skin_atlas.reset();
                     },
                     {}});
}

kvn_heapmanager* engine_heap_cache() { return heap_cache; }
kvn_config* engine_configuration() { return configuration; }
gltext_renderer* engine_overlay_text() { return overlay_text.get(); }
