/*
 * Answers the master output's questions about the application and the keystone editor, with a
 * fixed answer for each while none is attached, and owns the virtual camera's writer, which exists
 * only between opening and closing.
 */
#include "app/composition/kvn_app_render_services.h"

#include "app/kvnApp.h"
#include "keystone/kvn_keystone2.h"

bool kvn_app_render_services::is_record_before_keystone() { return !app_ || app_->is_record_before_keystone(); }

bool kvn_app_render_services::render_keystone_output(GLuint target) {
    return keystone_ && keystone_->render_output(target);
}

void kvn_app_render_services::set_capture_menu_state(bool recording) {
    if (app_) app_->set_capture_menu_state(recording);
}

bool kvn_app_render_services::is_realtime_clock() { return !app_ || app_->is_realtime_clock(); }

// An earlier writer is closed and released first, because assigning over camera_writer_ would
// build the new one while the old one still existed.
void kvn_app_render_services::open_virtual_camera_memory(kvn_camera_frame_sink& frames) {
    close_virtual_camera_memory();
    camera_writer_ = std::make_unique<kvn_virtual_camera_writer>(*this, &frames);
    camera_writer_->open();
}

void kvn_app_render_services::close_virtual_camera_memory() {
    if (camera_writer_) camera_writer_->close();
    camera_writer_.reset();
}
