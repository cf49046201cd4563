// The analyzer on the audio thread: a block allocates nothing once the
// tempo detector exists, and blocks analysed on a thread of their own while
// the GUI thread applies presets, deletes sliders and runs the frame update
// share nothing unguarded (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "audio/kvn_analyzer_slider.h"
#include "kvn_audioanalyzer_fixture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KVN_ANALYZER_COUNTS_ALLOCATIONS 0
#else
#define KVN_ANALYZER_COUNTS_ALLOCATIONS 1
#endif

namespace {

thread_local bool counting_allocations = false;
std::atomic<long> counted_allocations{0};

}  // namespace

#if KVN_ANALYZER_COUNTS_ALLOCATIONS
// The replacement pairs malloc with free; inlined into other code the
// compiler cannot see that the new behind a delete is this one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (counting_allocations) counted_allocations.fetch_add(1);
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop
#endif

namespace {

class AudioAnalyzerThreads : public kvn_test::analyzer_test {};

TEST_F(AudioAnalyzerThreads, ABlockAllocatesNothing) {
    if (!KVN_ANALYZER_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizer owns operator new";
    stream.rate = 44100.0;
    make();
    for (int i = 0; i < 14; ++i) analyzer->add_slider(static_cast<float>(i) / 14.0f, 0.05f, 0.5f);
    const std::vector<std::int16_t> block = kvn_test::sine_block(20, 8000);
    // The first blocks make the tempo detector and let its buffers grow.
    for (int i = 0; i < 100; ++i) analyzer->analyze_block(block.data());
    ASSERT_TRUE(analyzer->beat_detector().has_detector());
    counted_allocations.store(0);
    counting_allocations = true;
    for (int i = 0; i < 200; ++i) analyzer->analyze_block(block.data());
    counting_allocations = false;
    EXPECT_EQ(counted_allocations.load(), 0);
}

TEST_F(AudioAnalyzerThreads, AnalysisRunsWhileTheGuiChangesTheSliders) {
    stream.rate = 44100.0;
    stream.channels = 2;
    make();
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([this, &stop, &blocks] {
        const std::vector<std::int16_t> block = kvn_test::sine_block(30, 12000);
        while (!stop.load()) {
            analyzer->feed(block.data());
            blocks.fetch_add(1);
        }
    });
    for (int round = 0; round < 200; ++round) {
        analyzer->apply_preset(kvn_audioanalyzer::builtin_presets()[static_cast<std::size_t>(round % 2)]);
        analyzer->add_slider(0.3f, 0.1f, 0.5f);
        if (kvn_analyzer_slider* first = analyzer->slider_at(0)) analyzer->remove_slider(first);
        if (kvn_analyzer_slider* last = analyzer->slider_at(analyzer->slider_count() - 1)) last->set_position(0.6f);
        analyzer->set_dimmer(round % 3 == 0 ? 0.0f : 40.0f);
        analyzer->update();
    }
    while (blocks.load() < 20) std::this_thread::yield();
    stop.store(true);
    audio.join();
    for (std::size_t i = 0; i < analyzer->slider_count(); ++i) {
        const float value = analyzer->slider_at(i)->get_value();
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << value;
    }
}

}  // namespace
