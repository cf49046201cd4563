// The media cache in the application: the kinds its factory makes.
#include <gtest/gtest.h>

#include "app/composition/kvn_media_cache_composition.h"
#include "media/cache/kvn_cached_media.h"
#include "support/kvn_scratch_config.h"

TEST(MovieMediaWiring, ApplicationRegistersTheMovieKind) {
    kvn_test::scratch_config config;
    kvn_media_cache_composition composition(*config);
    EXPECT_TRUE(composition.factory().makes(kvn_media_kind::movie));
    EXPECT_TRUE(static_cast<bool>(composition.factory().ffmpeg_can_open));
}
