// What the audio analyzer tests share: a stream that says what a test
// wants, a registry for the sliders' addresses, a settings store of the
// test's own and the analyzer made from them.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/kvn_audioanalyzer.h"
#include "audio/kvn_audioanalyzer_stream.h"
#include "foundation/system/kvn_shell_state.h"
#include "support/kvn_scratch_config.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"

namespace kvn_test {

class fake_analyzer_stream : public kvn_audioanalyzer_stream {
public:
    bool is_open() const override { return rate > 0.0; }
    double stream_samplerate() const override { return rate; }
    std::size_t output_channel_count() const override { return channels; }
    std::string selected_device_name(int side) const override { return side == 1 ? "Out device" : ""; }

    double rate = 0.0;
    std::size_t channels = 0;
};

class analyzer_test : public ::testing::Test {
protected:
    void SetUp() override {
        kvn_shell::set_engine_time(0.0);
        registry = std::make_unique<kvn_widgetregistry>();
    }
    void TearDown() override {
        analyzer.reset();
        registry.reset();
    }
    kvn_audioanalyzer& make() {
        analyzer.reset();
        analyzer =
            std::make_unique<kvn_audioanalyzer>(*config, kvn_app_context::current().modal_dialogs(), stream, nullptr);
        return *analyzer;
    }

    scratch_config config;
    fake_analyzer_stream stream;
    std::unique_ptr<kvn_widgetregistry> registry;
    std::unique_ptr<kvn_audioanalyzer> analyzer;
};

// A block of a sine of amplitude at bin (cycles a block).
inline std::vector<std::int16_t> sine_block(double bin, double amplitude) {
    std::vector<std::int16_t> block(1024);
    for (std::size_t n = 0; n < block.size(); ++n)
        block[n] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * bin * n / 1024.0)));
    return block;
}

}  // namespace kvn_test
