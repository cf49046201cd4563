// kvn_engine_objects: the table of the engine objects that the main canvas
// creates when its OpenGL starts and takes down at shut-down, one slot each,
// numbered in creation order. The composition owns the table and hands it
// to the main canvas (kvn_shell_services::engine_objects). A subsystem
// fills its slot with the way its object is made and taken down (and, for
// objects drawn on the top layer, the widget to add); a slot nobody filled
// stays empty and creating or destroying it does nothing.
//
// GUI thread only.
#pragma once
#include <array>
#include <functional>

class kvn_widget;
class kvn_widgetregistry;

enum class kvn_engine_object : int {
    heap_cache = 1,
    configuration,
    overlay_text,
    media_cache,
    audio_manager,
    effect_manager,
    clip_sync_reference,
    wii_receiver,
    osc,
    dmx_receiver,
    midi_receiver,
    timer_receiver,
    keyboard_receiver,
    tuio_receiver,
    tcp_text_receiver,
    widget_registry,
    track_manager,
    layer_manager,
    master_output,
    editor,
    status_field,
    file_browser,
    skin_atlas,
    audio_analyzer,
};
inline constexpr int kvn_engine_object_count = 24;

const char* engine_object_name(kvn_engine_object object);

struct kvn_engine_slot {
    std::function<void()> create;
    std::function<void()> destroy;
    // The object as a top-layer widget (for the managers, master output,
    // status field, editor and file browser); null while it does not exist.
    std::function<kvn_widget*()> top_layer_widget;
};

class kvn_engine_objects {
public:
    // Fills a slot; the objects built so far fill theirs when the program
    // starts (kvn_composition::install_engine_objects).
    void install(kvn_engine_object object, kvn_engine_slot slot);
    void clear(kvn_engine_object object);
    bool is_installed(kvn_engine_object object) const;

    void create(kvn_engine_object object);
    void destroy(kvn_engine_object object);
    // The slot's top-layer widget added to the registry's top layer, when
    // both exist (registry: the built engine objects' widget registry, null
    // while there is none).
    void add_to_top_layer(kvn_engine_object object, kvn_widgetregistry* registry);

    // Sees every create, destroy and top-layer addition, filled slot or not
    // (tests record the order with it).
    enum class step { create, destroy, top_layer };
    std::function<void(step, kvn_engine_object)> observer;

private:
    kvn_engine_slot& slot(kvn_engine_object object);
    const kvn_engine_slot& slot(kvn_engine_object object) const;

    std::array<kvn_engine_slot, kvn_engine_object_count> slots_;
};
