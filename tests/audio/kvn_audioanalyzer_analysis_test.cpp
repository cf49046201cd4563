// The analyzer's block analysis: bands of silence, sines and full scale,
// where the bins land, the display's softness and the band sliders' sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/kvn_analyzer_slider.h"
#include "audio/kvn_audio_band_analysis.h"
#include "kvn_audioanalyzer_fixture.h"

namespace {

using bands_t = std::array<float, kvn_audio_band_analysis::band_count>;

// Each call builds its own analysis, so no earlier block can colour the result. Only a pointer is
// handed over, without a length, so the vector must hold a whole block; the blocks built here have
// 1024 samples.
bands_t bands_of(const std::vector<std::int16_t>& block) {
    kvn_audio_band_analysis analysis;
    bands_t bands{};
    analysis.analyze(block.data(), bands);
    return bands;
}

// The cast narrows without saturating, so the two blocks must leave room for each other: two peaks
// of 10000 reach at most 20000, inside the 16-bit range. The second block must be at least as long
// as the first.
std::vector<std::int16_t> sum_of(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    std::vector<std::int16_t> out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) out[i] = static_cast<std::int16_t>(a[i] + b[i]);
    return out;
}

// Bands that stand above both neighbours by a clear margin.
std::vector<int> peaks_of(const bands_t& bands) {
    const float top = *std::max_element(bands.begin(), bands.end());
    std::vector<int> peaks;
    for (int b = 1; b + 1 < static_cast<int>(bands.size()); ++b) {
        const auto i = static_cast<std::size_t>(b);
        // The comparison is >= on the left and > on the right, so a plateau counts once, at its
        // right end: in 5, 5, 1 only the second 5 passes. In a silent block the top is 0 and 0 > 0
        // fails, so there are no peaks. The first and last band lack a neighbour and are not
        // examined.
        if (bands[i] > 0.2f * top && bands[i] >= bands[i - 1] && bands[i] > bands[i + 1]) peaks.push_back(b);
    }
    return peaks;
}

TEST(AudioBandAnalysis, BinsLandOnTheLogarithmicAxis) {
    const kvn_audio_band_analysis analysis;
    const std::vector<std::pair<int, int>> cases{{1, 0}, {2, 99}, {3, 158}, {511, 918}};
    for (const auto& [bin, index] : cases) EXPECT_EQ(analysis.index_of_bin(bin), index) << "bin " << bin;
    // From bin 164 on several bins share an index.
    EXPECT_EQ(analysis.index_of_bin(164), analysis.index_of_bin(163));
    for (int j = 2; j < 164; ++j) EXPECT_NE(analysis.index_of_bin(j), analysis.index_of_bin(j - 1)) << j;
}

TEST(AudioBandAnalysis, BlocksGiveTheirBands) {
    const kvn_audio_band_analysis map;
    struct block_case {
        const char* name;
        std::vector<std::int16_t> block;
        std::vector<int> peaks;
    };
    // Eight axis indices make one band, so dividing an index by 8 gives its band. Taking the index
    // from the map keeps the expected peaks in step with the axis.
    const int low_band = map.index_of_bin(8) / 8;
    const int high_band = map.index_of_bin(120) / 8;
    const std::vector<std::int16_t> full = kvn_test::sine_block(100, 32767);
    const std::vector<block_case> cases{
        {"silence", std::vector<std::int16_t>(1024, 0), {}},
        {"sine on bin 8", kvn_test::sine_block(8, 10000), {low_band}},
        {"two sines", sum_of(kvn_test::sine_block(8, 10000), kvn_test::sine_block(120, 10000)), {low_band, high_band}},
    };
    for (const block_case& c : cases) {
        const bands_t bands = bands_of(c.block);
        // An empty peak list asks for more than no peaks: every band must be exactly 0, since a
        // flat, non-zero spectrum would have no peaks either.
        if (c.peaks.empty()) {
            EXPECT_TRUE(std::all_of(bands.begin(), bands.end(), [](float v) { return v == 0.0f; })) << c.name;
        } else {
            EXPECT_EQ(peaks_of(bands), c.peaks) << c.name;
        }
        // The last bin, 511, lands on index 918, and 918 / 8 is 114, so no bin feeds bands 115 to
        // 127.
        for (int b = 115; b < 128; ++b) EXPECT_EQ(bands[static_cast<std::size_t>(b)], 0.0f) << c.name << " band " << b;
    }
    // Full scale: finite, and still nothing past band 114.
    const bands_t loud = bands_of(full);
    EXPECT_TRUE(std::all_of(loud.begin(), loud.end(), [](float v) { return std::isfinite(v) && v >= 0.0f; }));
    for (int b = 115; b < 128; ++b) EXPECT_EQ(loud[static_cast<std::size_t>(b)], 0.0f);
}

class AudioAnalyzerBlocks : public kvn_test::analyzer_test {};

TEST_F(AudioAnalyzerBlocks, SoftnessMovesTheDisplayThatShareOfTheWay) {
    const std::vector<std::int16_t> sine = kvn_test::sine_block(8, 10000);
    const std::vector<std::int16_t> silence(1024, 0);
    const bands_t bands = bands_of(sine);
    const int band = kvn_audio_band_analysis().index_of_bin(8) / 8;
    const float raw = bands[static_cast<std::size_t>(band)];
    ASSERT_GT(raw, 0.0f);
    for (const float softness : {1.0f, 0.5f, 1.1f}) {
        // A new analyzer for each softness, because the first expectation holds only if the
        // display starts at 0.
        make();
        analyzer->set_softness(softness);
        analyzer->analyze_block(sine.data());
        EXPECT_FLOAT_EQ(analyzer->display_level(band), softness * raw) << softness;
        // With softness 0.5 the display goes from 0 to 0.5 raw, then to 0.25 raw. With 1.1 it goes
        // to 1.1 raw, then to -0.11 raw.
        analyzer->analyze_block(silence.data());
        // Silence: the display falls by the same share (1.1 overshoots below 0).
        EXPECT_NEAR(analyzer->display_level(band), (1.0f - softness) * softness * raw, 1e-3f * raw) << softness;
    }
}

TEST_F(AudioAnalyzerBlocks, SlidersSumTheirTriangleWindow) {
    make();
    analyzer->clear_sliders();
    // At softness 1 the display takes on the block's bands in one step, and clearing the sliders
    // first makes indices 0 to 2 the ones added below.
    analyzer->set_softness(1.0f);
    analyzer->set_dimmer(100.0f);
    const std::vector<std::int16_t> sine = kvn_test::sine_block(8, 3000);
    const int band = kvn_audio_band_analysis().index_of_bin(8) / 8;
    const float centre = static_cast<float>(band) / 128.0f;
    analyzer->add_slider(centre, 0.05f, 0.5f);  // on the peak
    analyzer->add_slider(centre, 0.0f, 0.5f);   // width 0: nothing
    // The window spans 0.91 to 0.99, which is bands 117 to 126, all above the last band that a bin
    // can reach.
    analyzer->add_slider(0.95f, 0.04f, 1.0f);   // over bands that stay 0
    analyzer->analyze_block(sine.data());
    float expected = 0.0f;
    for (int b = 0; b < 128; ++b) {
        const float t = std::fabs(static_cast<float>(b) / 128.0f - centre);
        // The weight is 1 at the centre and falls to 0 at the width. A width of 0.05 is 6.4 bands,
        // so six bands on either side count, the nearest with weight 1 - 0.0078 / 0.05, about
        // 0.84. The strict comparison also leaves out a width of 0, where 0 > 0 fails before the
        // division.
        if (0.05f > t) expected += (1.0f - t / 0.05f) * analyzer->display_level(b);
    }
    // Sensitivity 0.5 times the sum, divided by the dimmer of 100 and capped at 1.
    expected = std::min(1.0f, 0.5f * expected / 100.0f);
    ASSERT_GT(expected, 0.0f);
    EXPECT_NEAR(analyzer->slider_at(0)->measured_level(), expected, 1e-5f);
    EXPECT_EQ(analyzer->slider_at(1)->measured_level(), 0.0f);
    EXPECT_EQ(analyzer->slider_at(2)->measured_level(), 0.0f);
    // The values reach the sliders only in the frame's update.
    EXPECT_NE(analyzer->slider_at(0)->get_value(), expected);
    analyzer->update();
    EXPECT_NEAR(analyzer->slider_at(0)->get_value(), expected, 1e-5f);
}

// The dimmer divides the sliders' sums, so 0 has no quotient and a negative one would turn the
// sign. Both must give exactly 0 although the block is loud, while the graph scale stops at its
// lower limit.
TEST_F(AudioAnalyzerBlocks, ADimmerOfZeroOrBelowGivesZeroAndTheLeastScale) {
    make();
    const std::vector<std::int16_t> sine = kvn_test::sine_block(8, 10000);
    for (const float dimmer : {0.0f, -5.0f}) {
        analyzer->set_dimmer(dimmer);
        analyzer->analyze_block(sine.data());
        analyzer->update();
        for (std::size_t i = 0; i < analyzer->slider_count(); ++i) {
            EXPECT_EQ(analyzer->slider_at(i)->measured_level(), 0.0f) << dimmer;
            EXPECT_EQ(analyzer->slider_at(i)->get_value(), 0.0f) << dimmer;
        }
        EXPECT_EQ(analyzer->graph_scale(), kvn_audioanalyzer::least_graph_scale);
    }
    analyzer->set_dimmer(600.0f);
    EXPECT_EQ(analyzer->graph_scale(), 600.0f);
}

}  // namespace
