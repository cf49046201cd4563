// The application's wiring of the master output: its engine slot, the
// output windows' binding, the show load's and the tracks' rebuild
// requests, the clips' master opacity and the per-frame call.
#include <gtest/gtest.h>

#include "app/composition/kvn_app_clip_services.h"
#include "app/composition/kvn_app_track_services.h"
#include "app/composition/kvn_composition.h"
#include "app/composition/kvn_master_output_wiring.h"
#include "app/composition/kvn_track_wiring.h"
#include "app/kvn_engine_objects.h"
#include "render/kvn_master_output_fixture.h"

namespace {

using namespace kvn_master_output_test;

class MasterOutputWiring : public master_output_test {
protected:
    void SetUp() override {
        master_output_test::SetUp();
        if (HasFatalFailure()) return;
        configure(1, 1, false);
        kvn_install_track_wiring(objects);
        objects.create(kvn_engine_object::track_manager);
        kvn_install_master_output_wiring(objects);
    }
    void TearDown() override {
        objects.destroy(kvn_engine_object::master_output);
        kvn_uninstall_master_output_wiring(objects);
        objects.destroy(kvn_engine_object::track_manager);
        kvn_uninstall_track_wiring(objects);
        master_output_test::TearDown();
    }

    kvn_engine_objects objects;
};

TEST_F(MasterOutputWiring, TheSlotMakesTheOneMasterOutputThatTheShellReaches) {
    objects.create(kvn_engine_object::master_output);
    kvn_render* made = engine_master_output();
    ASSERT_NE(made, nullptr);

    kvn_render_master_output_frame();
    kvn_render_master_output_frame();  // the track's first frame asks for a rebuild
    GLint bound = 0;
    kvn_bind_master_output_texture(false);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), made->get_output_texture(false));
    EXPECT_NE(bound, 0);

    EXPECT_FALSE(made->recompile_pending());
    kvn_composition().flag_composition_shader();
    EXPECT_TRUE(made->recompile_pending());
    kvn_render_master_output_frame();
    EXPECT_FALSE(made->recompile_pending());
    kvn_app_track_services().request_composition_rebuild();
    EXPECT_TRUE(made->recompile_pending());

    made->Opacity.setValue(0.4f);
    EXPECT_FLOAT_EQ(static_cast<float>(kvn_app_clip_services_impl().master_opacity()), 0.4f);

    objects.destroy(kvn_engine_object::master_output);
    EXPECT_EQ(engine_master_output(), nullptr);
    EXPECT_DOUBLE_EQ(kvn_app_clip_services_impl().master_opacity(), 1.0);
    kvn_render_master_output_frame();  // nothing without one
}

}  // namespace
