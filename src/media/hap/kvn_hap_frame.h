#pragma once
// Reading of HAP video frames: a frame holds one or two block-compressed
// textures, each either stored plainly, as one snappy block, or cut into
// chunks that may be unpacked on several threads. The unpacked bytes are the
// texture's block data, ready for a compressed-texture upload as they are.
// Every operation answers a result code; none throws or logs.

#include <cstddef>
#include <cstdint>

enum : unsigned int {
    hap_result_ok = 0,
    hap_result_bad_arguments = 1,
    hap_result_buffer_too_small = 2,
    hap_result_bad_frame = 3,
    hap_result_internal_error = 4,
};

// Texture format constants reported for the texture sections.
enum : unsigned int {
    hap_format_unknown = 0,
    hap_format_ycocg_dxt5 = 1,
    hap_format_rgb_dxt1 = 0x83F0,
    hap_format_rgba_dxt5 = 0x83F3,
    hap_format_a_rgtc1 = 0x8DBB,
    hap_format_rgba_bptc = 0x8E8C,
};

// One chunk of a chunked texture, filled by HapDecode before it is unpacked.
struct hap_chunk {
    unsigned int result = hap_result_ok;
    unsigned int compressor = 0;
    const std::uint8_t* compressed = nullptr;
    std::size_t compressed_size = 0;
    std::uint8_t* output = nullptr;
    std::size_t uncompressed_size = 0;
};

// Unpacks chunk `index` of the chunk array `chunks` (a hap_chunk array).
using hap_chunk_function = void (*)(void* chunks, unsigned int index);
// Calls `function(chunks, i)` for every i below `count` and returns when all
// calls have finished.
using hap_chunk_callback = void (*)(hap_chunk_function function, void* chunks, unsigned int count, void* info);

unsigned int HapGetFrameTextureCount(const void* frame, std::uint32_t frame_length, int* count);
unsigned int hap_get_frame_texture_format(const void* frame, std::uint32_t frame_length, unsigned int index,
                                          unsigned int* format);
unsigned int HapDecode(const void* frame, std::uint32_t frame_length, unsigned int index, hap_chunk_callback callback,
                       void* info, void* output, std::size_t capacity, std::size_t* bytes_used, unsigned int* format);
void hap_decode_chunk(void* chunks, unsigned int index);
