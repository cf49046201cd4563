// kvn_keystone2_services: what the keystone editor asks of the rest of the
// program: the preload bank its elements name, the track and layer counts
// and the content its elements show, the render size, the dialogs, the
// system's monitors and output windows its proxies stand for, whether the
// Keystone tab is showing and whether the program is going down.
//
// The application's keystone wiring implements it and outlives the editor;
// tests hand in a fake. Every call comes on the GUI thread; all are
// required.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

#include "keystone/outputs/kvn_setup_render_size.h"

class kvn_config;
class kvn_keystone_content_sources;
class kvn_keystone_dmx_output;
class kvn_keystone_preload_link;
class kvn_modal_dialogs;
class kvn_output_display_targets;
class kvn_widgetregistry;

class kvn_keystone2_services {
public:
    virtual ~kvn_keystone2_services() = default;

    virtual kvn_keystone_preload_link& preloads() = 0;
    // The tracks of the track manager and the layers of a track.
    virtual std::int32_t track_count() const = 0;
    virtual std::int32_t layer_count() const = 0;
    // The master output, tracks and layers the elements show; null while
    // there are none.
    virtual kvn_keystone_content_sources* content_sources() = 0;
    // The output render size in pixels (each side at least 1).
    virtual std::pair<int, int> render_size() = 0;
    // The dialogs of the editor's file handling and its messages.
    virtual kvn_modal_dialogs& dialogs() = 0;
    // The system's monitors and the output windows (null while there are
    // no displays to stand for).
    virtual kvn_output_display_targets* display_targets() = 0;
    // The render size the window set-up applied last (0 x 0 before).
    virtual kvn_render_size_value setup_render_size() = 0;
    // True once the program has begun to shut down.
    virtual bool is_shutting_down() = 0;
    // Whether the editor shows its Keystone tab now (the pen of the
    // bitmask painter shows on the output only then).
    virtual bool is_keystone_tab_active() = 0;
    // Where the grabbers send their lighting data; null while the program
    // has no DMX receiver.
    virtual kvn_keystone_dmx_output* dmx_output() = 0;
    // The settings store of the editor, its elements, views and painter.
    virtual kvn_config& config() = 0;
    // The widget registry, or null while there is none.
    virtual kvn_widgetregistry* widget_registry() = 0;
};
