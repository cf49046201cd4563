// Radix-2 fast Fourier transform of single-precision complex data: the
// iterative Cooley-Tukey algorithm on bit-reversed input with a
// trigonometric recurrence for the twiddle factors, computed in place in
// the output arrays (no allocation, n * log2(n) butterflies).
//
// With inverse set:   X[k] = (1/n) * sum_j x[j] * e^(-2*pi*i*j*k/n)
// With inverse clear: X[k] =         sum_j x[j] * e^(+2*pi*i*j*k/n)
// so each direction undoes the other. The audio analyzer calls it with
// inverse set and no imaginary input.
//
// Threads: any thread; no shared state.
#pragma once
#include <cstdint>

// n must be a power of two of at least 2. imag_in may be null (zeros); the
// other arrays must hold n floats and the inputs must not share memory with
// the outputs. Answers 1; on a bad argument writes its reason to standard
// error, leaves the outputs untouched and answers 0.
int fft_float(std::uint32_t n, int inverse, const float* real_in, const float* imag_in, float* real_out,
              float* imag_out);

// n >= 2 and a power of two.
bool is_power_of_two(std::uint32_t n);
// log2(n) for a power of two n >= 2, else 0.
unsigned number_of_bits_needed(std::uint32_t n);
// index with its lowest `bits` bits in reverse order.
std::uint32_t reverse_bits(std::uint32_t index, unsigned bits);
