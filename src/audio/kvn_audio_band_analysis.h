// kvn_audio_band_analysis: one block of 1024 samples of one channel turned
// into 128 logarithmically spaced frequency bands.
//
// The block is transformed (fft_float, inverse direction, so every bin is
// divided by 1024); the magnitudes of bins 1 to 511 are placed on a
// logarithmic index axis of 1024 steps, interpolated linearly between
// neighbouring bins, weighted by (index / 1024)^0.99 and folded eight
// indices to one band by the maximum. Bands 115 to 127 are never reached
// and stay 0. Where each bin lands and the weights are worked out once, at
// construction, so a block costs one transform and two fixed loops.
//
// Threads: one object per caller; analyze allocates nothing.
#pragma once
#include <array>
#include <cstdint>

class kvn_audio_band_analysis {
public:
    static constexpr int block_samples = 1024;
    static constexpr int band_count = 128;
    // The last bin that is placed on the band axis.
    static constexpr int last_bin = block_samples / 2 - 1;

    kvn_audio_band_analysis();

    // The band values of one block of block_samples samples.
    void analyze(const std::int16_t* block, std::array<float, band_count>& bands);

    // The index (0..1023) on the logarithmic axis where bin j (1..511) lands.
    int index_of_bin(int j) const { return bin_index_[static_cast<std::size_t>(j)]; }

private:
    void transform(const std::int16_t* block);
    void fold_bins(std::array<float, band_count>& bands) const;

    std::array<float, block_samples> samples_{};
    std::array<float, block_samples> real_{};
    std::array<float, block_samples> imag_{};
    std::array<float, block_samples> magnitude_{};
    // Per bin: its index on the axis and the weight (2A)^0.99 used when it
    // falls onto the index of the previous bin.
    std::array<int, last_bin + 1> bin_index_{};
    std::array<float, last_bin + 1> bin_weight_{};
    // (p / 1024)^0.99 for p = 0 .. 1024.
    std::array<float, block_samples + 1> index_weight_{};
};
