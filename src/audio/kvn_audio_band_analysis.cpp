/*
 * Turns samples into band peaks in two passes: transform fills magnitude_, and fold_bins walks
 * those magnitudes along the axis tables made by the constructor. The work arrays are members that
 * each analyze call overwrites, so two threads must not share an object.
 */
#include "audio/kvn_audio_band_analysis.h"

#include <cmath>

#include "foundation/math/kvn_fft.h"

namespace {

// a = 1024^-0.01: the axis value of bin 0 is 0 after subtracting it.
float axis_base() { return static_cast<float>(std::pow(1.0 / kvn_audio_band_analysis::block_samples, 0.01)); }

}  // namespace

kvn_audio_band_analysis::kvn_audio_band_analysis() {
    const float a = axis_base();
    const float d = 1.0f / (1.0f - a);
    for (int j = 1; j <= last_bin; ++j) {
        // Bin 1 gives exactly a, hence axis, index and weight 0; bin 511 lands on index 918, which
        // is why band 114 is the last one reached.
        const auto power = static_cast<float>(std::pow(static_cast<double>(j) / block_samples, 0.01));
        const float axis = (power - a) * d;
        bin_index_[static_cast<std::size_t>(j)] = static_cast<int>(std::round(axis * block_samples));
        bin_weight_[static_cast<std::size_t>(j)] = static_cast<float>(std::pow(2.0 * axis, 0.99));
    }
    for (int p = 0; p <= block_samples; ++p)
        index_weight_[static_cast<std::size_t>(p)] =
            static_cast<float>(std::pow(static_cast<double>(p) / block_samples, 0.99));
}

void kvn_audio_band_analysis::analyze(const std::int16_t* block, std::array<float, band_count>& bands) {
    transform(block);
    fold_bins(bands);
}

void kvn_audio_band_analysis::transform(const std::int16_t* block) {
    for (int n = 0; n < block_samples; ++n) samples_[static_cast<std::size_t>(n)] = static_cast<float>(block[n]);
    fft_float(block_samples, 1, samples_.data(), nullptr, real_.data(), imag_.data());
    for (std::size_t k = 0; k < magnitude_.size(); ++k) {
        const double re = real_[k];
        const double im = imag_[k];
        magnitude_[k] = static_cast<float>(std::sqrt(re * re + im * im));
    }
}

void kvn_audio_band_analysis::fold_bins(std::array<float, band_count>& bands) const {
    bands.fill(0.0f);
    // Starts at 954, above the index 0 of bin 1, so for j = 1 the inner loop does not run and only
    // previous changes, to 0. Bin 2 lands on 99, and running then climbs from 0 to its value over
    // indices 1 to 99.
    int previous = static_cast<int>(std::round(axis_base() * block_samples)) - 1;
    float running = 0.0f;
    for (int j = 1; j <= last_bin; ++j) {
        // For real input bin 1024 - j mirrors bin j with the same magnitude, so the mean stays on
        // the scale of one bin.
        const float v =
            (magnitude_[static_cast<std::size_t>(j)] + magnitude_[static_cast<std::size_t>(block_samples - j)]) * 0.5f;
        const int k = bin_index_[static_cast<std::size_t>(j)];
        // High bins lie less than one index apart and may round to the same one; the division by k
        // - previous below would then be by zero.
        if (k == previous) {
            float& band = bands[static_cast<std::size_t>(k / 8)];
            band = std::max(band, bin_weight_[static_cast<std::size_t>(j)] * v);
            continue;
        }
        const float step = (v - running) / static_cast<float>(k - previous);
        while (previous < k) {
            float& band = bands[static_cast<std::size_t>(previous / 8)];
            ++previous;
            running += step;
            band = std::max(band, index_weight_[static_cast<std::size_t>(previous)] * running);
        }
        previous = k;
    }
}
