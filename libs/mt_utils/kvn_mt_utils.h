// Public interface of the image compression library kvn_mt_utils_x64.
//
// Plain C linkage, exported by name: buffers and sizes in, sizes out, no
// error codes and no exceptions. Every call may come from any thread. A
// parallel call works on the calling thread and the library's own worker
// threads, which take the pieces of work as they are free, so a busy machine
// never makes a call slower than the calling thread alone.
#pragma once

#include <cstddef>
#include <cstdint>

// Compressor of the slices of a slice stream.
enum t_mt_comp_type : std::uint32_t {
    MT_COMP_LZF = 0,  // liblzf
    MT_COMP_LZ4 = 1,  // LZ4 block format
};

// Uncompressed size of every slice but the last (for both compressors).
inline constexpr std::int32_t LZF_SLICE = 1048576;

// 16-byte record in front of every slice of a slice stream (little-endian).
// compressed_len 0 ends the stream. A slice that does not compress into
// LZF_SLICE bytes is stored as it is: its compressed_len is then the
// negated byte count (equal to uncompressed_len).
struct t_slicedescriptor {
    std::int32_t uncompressed_offset;  // slice index * LZF_SLICE
    std::int32_t uncompressed_len;
    std::int32_t compressed_offset;  // from the stream's first byte
    std::int32_t compressed_len;
};
static_assert(sizeof(t_slicedescriptor) == 16);

// Bytes that mt_compress may write for in_len input bytes.
inline constexpr std::size_t mt_compress_bound(std::int32_t in_len) {
    return (static_cast<std::size_t>(in_len) / LZF_SLICE + 1) * (16 + LZF_SLICE) + 16;
}

extern "C" {

// Slice stream of in_len bytes at out_data, terminator included; returns
// the bytes written. out_data holds at least mt_compress_bound(in_len)
// bytes (out_len is not consulted). MT_COMP_LZ4 selects LZ4, any other
// value liblzf. A negative in_len writes nothing and returns 0.
std::size_t mt_compress(const char* in_data, std::int32_t in_len, char* out_data, std::int32_t out_len,
                        t_mt_comp_type comp_type);

// Restores the out_len bytes of the slice stream at in_data (in_len bytes)
// into out_data; returns the bytes restored, or 0 when the arguments or the
// stream are rejected. One call runs at a time in the process.
std::size_t mt_decompress(const char* in_data, std::int32_t in_len, char* out_data, std::int32_t out_len,
                          t_mt_comp_type comp_type);

// DXT5 (BC3) blocks of a width x height RGBA image (rows of width * 4
// bytes) into outBuf, (width / 4) blocks per block row. Only whole 4 x 4
// blocks are encoded. Their team is the calling thread's OpenMP thread
// count (omp_get_max_threads).
void mt_compress_dxt5_fastdxtc(const char* inBuf, char* outBuf, int width, int height);
void mt_compress_dxt5_squish_fast(const char* inBuf, char* outBuf, int width, int height);
void mt_compress_dxt5_squish_slow(const char* inBuf, char* outBuf, int width, int height);
void mt_compress_dxt5_stb(const char* inBuf, char* outBuf, int width, int height);

// In-place byte-order operations on whole pixel groups of a buffer of
// _rgbsize (or _rgbasize) bytes; a trailing partial group is left alone.
void mt_flip_it(char* buffer, int _rgbsize);       // RGB <-> BGR
void mt_flip_it_argb(char* buffer, int _rgbsize);  // ARGB -> RGBA
void mt_flip_it_bgra(char* buffer, int _rgbsize);  // BGRA <-> RGBA
void mt_flip_it_and_expand_to_rgba(const char* inbuffer, unsigned char* outbuffer,
                                   int _rgbasize);              // BGR -> RGBA, alpha 255
void mt_kill_alpha_bgra(unsigned char* buffer, int _rgbasize);  // alpha := 255
void mt_flip_rgba_image_vertical(char* buffer, int width, int height);

// Worker threads of every later parallel call (but the DXT5 exports); a
// count below 1 means 1. No call changes the caller's own OpenMP thread
// count.
void mt_set_threadpool_size(int threadpool_count);

// Diagnostics printed to standard output.
void mt_test_threading(std::size_t _threadpool_count);
void mt_hello();

}  // extern "C"
