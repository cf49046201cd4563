// kvn_app_render_services: the program's answers to the master output: the
// engine's effect manager for the final effect and its stored values, the
// application's render size and the keystone editor's mapping pass while an editor is attached
// (without one the mapped output is the composed output copied as it is).
// The Capture menu's "Record before keystone" chooses whether the virtual
// camera and the frame grab take the composed output (ticked, and while no
// application is attached) or the mapped output. The virtual camera's
// frame block opens with the master output and closes after it
// (close_virtual_camera_memory).
//
// GUI thread only.
#pragma once
#include <memory>

#include "app/kvn_built_engine_objects.h"
#include "clips/audio/kvn_audio_output_devices.h"
#include "render/kvn_render_services.h"
#include "render/kvn_virtual_camera_writer.h"

class kvn_keystone2;
class kvnApp;

class kvn_app_render_services : public kvn_render_services {
public:
    // All three outlive the services.
    kvn_app_render_services(kvn_config& config, const kvn_built_engine_objects& built,
                            kvn_render_size_source& render_size)
        : config_(config), built_(built), render_size_(render_size) {}

    kvn_effect_renderer* effect_renderer() override { return built_.effect_renderer(); }
    kvn_effect_library* effect_library() override { return built_.effect_library(); }
    bool is_record_before_keystone() override;
    // The application whose Capture menu is asked (null: none); it must
    // outlive the attachment.
    void attach_app(const kvnApp* app) { app_ = app; }
    bool render_keystone_output(GLuint target) override;
    // The keystone editor whose mapping pass draws the mapped output (null
    // takes it back); it outlives its attachment.
    void attach_keystone(kvn_keystone2* editor) { keystone_ = editor; }
    // Virtual camera: the frame block's writer, opened when the master
    // output is made; the wiring registers it as the master output's sink.
    void open_virtual_camera_memory(kvn_camera_frame_sink& frames) override;
    void set_capture_menu_state(bool recording) override;
    bool is_realtime_clock() override;
    void close_virtual_camera_memory();
    kvn_virtual_camera_writer* camera_writer() { return camera_writer_.get(); }
    std::pair<int, int> render_size() override { return render_size_.render_size(); }
    // The audio output of the faders: the attached audio manager, else a
    // stereo stand-in.
    kvn_audio_output_devices* audio_output() override { return attached_audio_ ? attached_audio_ : &audio_output_; }
    // The audio manager (outlives the services; null takes it back).
    void attach_audio_output(kvn_audio_output_devices* devices) { attached_audio_ = devices; }
    kvn_config& config() override { return config_; }
    // The built objects' widget registry.
    kvn_widgetregistry* registry() override { return built_.widget_registry(); }

private:
    kvn_config& config_;
    const kvn_built_engine_objects& built_;
    kvn_render_size_source& render_size_;
    const kvnApp* app_ = nullptr;
    kvn_keystone2* keystone_ = nullptr;
    std::unique_ptr<kvn_virtual_camera_writer> camera_writer_;
    kvn_audio_output_devices audio_output_;
    kvn_audio_output_devices* attached_audio_ = nullptr;
};
