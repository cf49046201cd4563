// A producer thread handing frames to the GUI thread through a ring
// texture, filling the write buffer in place and through upload, while the
// GUI thread keeps asking for frames: every frame is either shown under its
// own key or counted as discarded, and every key's texture shows that key's
// frame.
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "media/kvn_ringtex_fixture.h"

namespace {

using namespace kvn_ringtex_test;

using RingTextureProducer = ringtex_test;

constexpr int producer_width = 8;
constexpr int producer_height = 4;
constexpr std::size_t producer_pixels = static_cast<std::size_t>(producer_width) * producer_height;
constexpr int producer_frames = 120;

struct producer_counts {
    std::atomic<int> committed{0};
    std::atomic<int> discarded{0};
    std::atomic<int> newest_key{0};
    std::atomic<bool> done{false};
};

// Even keys wait for the write buffer and fill it in place; odd keys try
// upload once and drop the frame when no buffer is free.
void produce_frames(kvn_ringstreamtexture& ring, producer_counts& counts) {
    for (int key = 1; key <= producer_frames; ++key) {
        const bytes frame = solid_frame(producer_pixels, 4, key_colour(key));
        if (key % 2 == 0) {
            void* buffer = nullptr;
            while ((buffer = ring.get_write_buffer()) == nullptr) std::this_thread::yield();
            std::memcpy(buffer, frame.data(), frame.size());
            ring.commit(key);
        } else if (!ring.upload(frame.data(), 0, key, false)) {
            ++counts.discarded;
            continue;
        }
        ++counts.committed;
        counts.newest_key = key;
    }
    counts.done = true;
}

TEST_P(RingTextureProducer, EveryFrameIsShownUnderItsKeyOrCountedAsDiscarded) {
    kvn_ringstreamtexture ring;
    ring.init(producer_width, producer_height, kvn_streamtexture::flag_bgra);
    std::atomic<int> wakes{0};
    ring.set_wake_callback([&wakes] { ++wakes; });
    producer_counts counts;
    std::thread producer(produce_frames, std::ref(ring), std::ref(counts));

    bool keys_match = true;
    int asks = 0;
    while (!counts.done || ring.get_write_buffer() == nullptr) {
        const int newest = counts.newest_key;
        ring.get_texture(newest - 1, 1);
        ++asks;
        if (asks % 8 == 0 && keys_match)
            keys_match = bool(every_key_shows_its_frame(ring, producer_width, producer_height));
    }
    producer.join();

    EXPECT_TRUE(keys_match);
    EXPECT_TRUE(every_key_shows_its_frame(ring, producer_width, producer_height));
    EXPECT_EQ(counts.committed + counts.discarded, producer_frames);
    EXPECT_EQ(ring.get_uploaded_count(), counts.committed.load());
    EXPECT_EQ(ring.get_discarded_count(), counts.discarded.load());
    EXPECT_EQ(wakes, counts.committed.load());
    EXPECT_LE(ring.copy_table().size(), 3u);
    EXPECT_TRUE(
        texture_is(ring.get_texture(producer_frames, 1), producer_width, producer_height, key_colour(producer_frames)))
        << "the last frame is shown";
}

INSTANTIATE_TEST_SUITE_P(GlPaths, RingTextureProducer, ::testing::Values(gl_paths::driver, gl_paths::fallback),
                         gl_paths_name);

}  // namespace
