// kvn_render_services: what the master output asks of the program around
// it (the effect renderer and the store of the final effect's values, the
// capture menu's choice, the keystone editor's mapping, the virtual camera
// memory, the render size, the settings store, the widget registry). The composition hands the program's
// implementation to the master output when it makes it.
//
// Who calls: the GUI thread, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include "clips/kvn_render_size_source.h"

class kvn_audio_output_devices;
class kvn_camera_frame_sink;
class kvn_config;
class kvn_effect_library;
class kvn_effect_renderer;
class kvn_widgetregistry;

class kvn_render_services : public kvn_render_size_source {
public:
    // The renderer of the final effect; null while there is none.
    virtual kvn_effect_renderer* effect_renderer() = 0;
    // Stores and loads the final effect's parameter values with the show;
    // null while there is none (the values are then neither written nor
    // read).
    virtual kvn_effect_library* effect_library() = 0;
    // Whether previews and recordings take the composed output (true) or
    // the mapped output.
    virtual bool is_record_before_keystone() = 0;
    // Draws the mapped output into target with the composed output bound to
    // GL_TEXTURE_2D of unit 0, the projection orthographic over the unit
    // square and the viewport at the render size; false when there is no
    // mapping, and the master output copies the composed output as it is.
    virtual bool render_keystone_output(GLuint target) = 0;
    // Opens the virtual camera memory when the master output is built; may
    // throw (the master output logs it and goes on). Every frame copied
    // there goes on to frames (the master output's recorder), which
    // outlives the frames drawn.
    virtual void open_virtual_camera_memory(kvn_camera_frame_sink& frames) = 0;
    // The capture menu: "Begin Capturing" enabled while not recording and
    // "End Capturing" while recording (nothing without a menu).
    virtual void set_capture_menu_state(bool recording) = 0;
    // False while the capture menu's "Record in fixed frame times" is
    // checked; true without a menu.
    virtual bool is_realtime_clock() = 0;

    // ---- audio faders ----
    // The audio output whose channels the faders set; null: no output.
    virtual kvn_audio_output_devices* audio_output() = 0;

    // The program's settings store; it outlives the master output.
    virtual kvn_config& config() = 0;
    // The widget registry, or null while there is none.
    virtual kvn_widgetregistry* registry() = 0;
};
