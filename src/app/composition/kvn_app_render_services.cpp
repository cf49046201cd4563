#include "app/composition/kvn_app_render_services.h"

#include "keystone/kvn_keystone2.h"

bool kvn_app_render_services::render_keystone_output(GLuint target) {
    return keystone_ && keystone_->render_output(target);
}
