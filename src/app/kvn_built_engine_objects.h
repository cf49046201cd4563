// kvn_built_engine_objects: the engine objects the program holds itself and
// the slots that make them: the heap cache, the settings store's slot (it
// writes the store's file as it takes it down; the store is the owner's), the
// overlay text renderer (also the widgets' label renderer), the effect
// manager (the program's effect renderer and effect library), the
// clip-synchronisation reference, the widget registry and the skin atlas. The objects live here from their slot's
// create to its destroy; whatever is left goes with this object.
//
// GUI thread only.
#pragma once
#include <functional>
#include <memory>

#include "app/kvn_app_effect_environment.h"
#include "clips/kvn_render_size_source.h"

class gltext_renderer;
class kvn_clip_sync_reference;
class kvn_config;
class kvn_effect_library;
class kvn_effect_renderer;
class kvn_effectmanager;
class kvn_engine_objects;
class kvn_heapmanager;
class kvn_modal_dialogs;
class kvn_skin_atlas;
class kvn_render;
class kvn_widgetregistry;

class kvn_built_engine_objects {
public:
    // The program's settings store, the modal dialogs (the effect manager
    // asks with them) and the effects' render size (all outlive this object) and the master output while it exists
    // (else null).
    kvn_built_engine_objects(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_render_size_source& render_size,
                             std::function<kvn_render*()> master_output);
    ~kvn_built_engine_objects();
    kvn_built_engine_objects(const kvn_built_engine_objects&) = delete;
    kvn_built_engine_objects& operator=(const kvn_built_engine_objects&) = delete;

    // Fills their slots in the table (this object must outlive the slots).
    void install(kvn_engine_objects& objects);

    // The objects while their slots have them made, else null.
    kvn_effect_renderer* effect_renderer() const;
    kvn_effect_library* effect_library() const;
    kvn_effectmanager* effect_manager() const { return effect_manager_.get(); }
    kvn_clip_sync_reference* clip_sync_reference() const { return clip_sync_reference_.get(); }
    kvn_widgetregistry* widget_registry() const { return widget_registry_.get(); }

private:
    void take_down_configuration();

    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvn_heapmanager* heap_cache_ = nullptr;
    // The store while its slot has it made, else null.
    kvn_config* configuration_ = nullptr;
    std::unique_ptr<gltext_renderer> overlay_text_;
    std::unique_ptr<kvn_widgetregistry> widget_registry_;
    std::unique_ptr<kvn_skin_atlas> skin_atlas_;
    kvn_app_effect_environment effect_environment_;
    std::unique_ptr<kvn_effectmanager> effect_manager_;
    std::unique_ptr<kvn_clip_sync_reference> clip_sync_reference_;
};
