// kvn_app_render_services: the program's answers to the master output: the
// engine's effect renderer for the final effect and the application's
// render size. The program has no capture
// menu, keystone mapping or virtual camera memory yet: previews and
// recordings take the composed output, the mapped output is the composed
// output copied as it is, and no camera memory opens.
//
// GUI thread only.
#pragma once
#include "app/kvn_built_engine_objects.h"
#include "render/kvn_render_services.h"

class kvn_app_render_services : public kvn_render_services {
public:
    // Both outlive the services.
    kvn_app_render_services(const kvn_built_engine_objects& built, kvn_render_size_source& render_size)
        : built_(built), render_size_(render_size) {}

    kvn_effect_renderer* effect_renderer() override { return built_.effect_renderer(); }
    bool is_record_before_keystone() override { return true; }
    bool render_keystone_output(GLuint /*target*/) override { return false; }
    void open_virtual_camera_memory() override {}
    std::pair<int, int> render_size() override { return render_size_.render_size(); }

private:
    const kvn_built_engine_objects& built_;
    kvn_render_size_source& render_size_;
};
