// The analyzer's presets: the built-ins, saving under a name (replacing one
// of the same name), texts that are not presets, lists cut short, deleting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/kvn_analyzer_slider.h"
#include "kvn_audioanalyzer_fixture.h"

namespace {

// Works on presets as texts: a name, "##", then numbers parted by commas. The tests apply such
// texts and read the sliders and levels back, or save the analyzer's state and compare the list
// that results.
class AudioAnalyzerPresets : public kvn_test::analyzer_test {
protected:
    void SetUp() override {
        analyzer_test::SetUp();
        make();
    }
    // Cuts at the first '#', so "Live##2,0.05" gives "Live"; a text without one stays whole.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const std::string& preset : analyzer->user_presets()) out.push_back(preset.substr(0, preset.find('#')));
        return out;
    }
};

TEST_F(AudioAnalyzerPresets, BuiltInsSetSlidersAndSource) {
    analyzer->apply_preset(kvn_audioanalyzer::builtin_presets()[0]);
    ASSERT_EQ(analyzer->slider_count(), 2u);
    EXPECT_EQ(analyzer->slider_at(0)->local_id(), 0);
    EXPECT_EQ(analyzer->slider_at(1)->local_id(), 1);
    EXPECT_FLOAT_EQ(analyzer->slider_at(0)->position(), 0.25f);
    EXPECT_FLOAT_EQ(analyzer->slider_at(1)->position(), 0.75f);
    EXPECT_FLOAT_EQ(analyzer->dimmer(), 20.0f);
    EXPECT_FLOAT_EQ(analyzer->softness(), 1.1f);
    EXPECT_EQ(analyzer->source_side(), 0);
    EXPECT_EQ(analyzer->channel_index(), 0);

    // The same preset asks for an output channel that one channel cannot offer: the index is 0
    // with one channel and 1 with two.
    for (const auto& [channels, expected] : std::vector<std::pair<std::size_t, int>>{{1, 0}, {2, 1}}) {
        stream.channels = channels;
        analyzer->apply_preset(kvn_audioanalyzer::builtin_presets()[1]);
        ASSERT_EQ(analyzer->slider_count(), 3u);
        EXPECT_FLOAT_EQ(analyzer->slider_at(1)->position(), 0.83f);
        EXPECT_FLOAT_EQ(analyzer->slider_at(2)->width(), 0.26f);
        EXPECT_FLOAT_EQ(analyzer->dimmer(), 40.0f);
        EXPECT_EQ(analyzer->source_side(), 1);
        EXPECT_EQ(analyzer->channel_index(), expected) << channels << " output channels";
    }
}

TEST_F(AudioAnalyzerPresets, SavingReplacesTheNameAndKeepsTheFirstPieceOfIt) {
    analyzer->save_preset("Live");
    analyzer->save_preset("Other");
    analyzer->set_dimmer(600.0f);
    analyzer->set_softness(1.0f);
    // The older "Live" goes and the new one is put at the end, behind "Other".
    analyzer->save_preset("Live");
    analyzer->save_preset("A##B");
    EXPECT_EQ(names(), (std::vector<std::string>{"Other", "Live", "A"}));
    // Two sliders, each as width, position and sensitivity, then the dimmer and the softness just
    // set.
    EXPECT_EQ(analyzer->user_presets()[1],
              "Live##2,0.050000,0.250000,0.500000,0.050000,0.750000,0.500000,600.000000,1.000000,0,0");
    // The store holds the same list, read back as the menu does.
    analyzer->reload_user_presets();
    EXPECT_EQ(names(), (std::vector<std::string>{"Other", "Live", "A"}));
    // Reloading right after shows that the deletion reached the store too.
    analyzer->delete_user_preset(0);
    analyzer->reload_user_presets();
    EXPECT_EQ(names(), (std::vector<std::string>{"Live", "A"}));
}

TEST_F(AudioAnalyzerPresets, TextsThatAreNotPresetsAndListsCutShort) {
    analyzer->set_dimmer(77.0f);
    // Without "##" the two sliders go all the same, but the dimmer stays.
    analyzer->apply_preset("no separator 1,0.1,0.2,0.3");
    EXPECT_EQ(analyzer->slider_count(), 0u);
    EXPECT_FLOAT_EQ(analyzer->dimmer(), 77.0f);

    // The list ends after its one slider, so the values that would follow keep what they had.
    analyzer->apply_preset("Cut##1,0.1,0.2,0.3");
    ASSERT_EQ(analyzer->slider_count(), 1u);
    EXPECT_FLOAT_EQ(analyzer->slider_at(0)->width(), 0.1f);
    EXPECT_FLOAT_EQ(analyzer->slider_at(0)->position(), 0.2f);
    EXPECT_FLOAT_EQ(analyzer->slider_at(0)->sensitivity(), 0.3f);
    EXPECT_FLOAT_EQ(analyzer->dimmer(), 77.0f);

    // A single '#' does not separate; the slider of the text before is cleared.
    analyzer->apply_preset("x#y");
    EXPECT_EQ(analyzer->slider_count(), 0u);
}

}  // namespace
