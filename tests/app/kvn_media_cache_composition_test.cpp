// The media cache in the application: the kinds its factory makes.
#include <gtest/gtest.h>

#include "app/composition/kvn_media_cache_composition.h"
#include "app/kvn_app_render_size.h"
#include "app/kvn_built_engine_objects.h"
#include "media/cache/kvn_cached_media.h"
#include "support/kvn_scratch_config.h"
#include "widgets/kvn_app_context.h"

// Builds the application's engine objects on a scratch configuration, hands them to the media
// cache composition and checks that its factory makes movies and holds an ffmpeg probe. The probe
// is tested for being set but not called, so no media file is needed.
TEST(MovieMediaWiring, ApplicationRegistersTheMovieKind) {
    kvn_test::scratch_config config;
    kvn_app_render_size render_size;
    const kvn_built_engine_objects built(*config, kvn_app_context::current().modal_dialogs(), render_size,
                                         [] { return nullptr; });
    kvn_media_cache_composition composition(*config, kvn_app_context::current().modal_dialogs(), built);
    EXPECT_TRUE(composition.factory().makes(kvn_media_kind::movie));
    EXPECT_TRUE(static_cast<bool>(composition.factory().ffmpeg_can_open));
}
