/*
 * Parses HAP frames and unpacks their textures into a caller's buffer. A frame is a tree of
 * sections, each a short header and a payload; hap_read_section checks each one against the bytes
 * left, and the other readers build on it. HapDecode finds the wanted texture and, by its type
 * byte, copies it, unpacks it with snappy or splits it into chunks. Chunks are first planned, with
 * their places in the output fixed, and then handed to the caller's callback, which may run them
 * in parallel. Failures in the data come back as result codes.
 */
#include "media/hap/kvn_hap_frame.h"

#include <snappy-c.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

// A view into the frame's memory that owns nothing, so the frame must outlive it. length leaves
// out the header.
struct hap_section {
    const std::uint8_t* payload = nullptr;
    std::uint32_t length = 0;
    std::uint32_t header_size = 0;
    std::uint8_t type = 0;
};

// Little-endian, read byte by byte, so neither the alignment of p nor the host's byte order
// matters: 00 01 00 00 gives 256.
std::uint32_t hap_read_u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads the section header at `p` with `remaining` bytes left; the payload
// must lie within them.
unsigned int hap_read_section(const std::uint8_t* p, std::uint64_t remaining, hap_section& out) {
    if (remaining < 4) return hap_result_bad_frame;
    std::uint32_t length = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                           (static_cast<std::uint32_t>(p[2]) << 16);
    std::uint32_t header = 4;
    // The short header is three length bytes and a type byte: 10 00 00 AB is 16 bytes of type
    // 0xAB. A length of zero announces the long header, with the real length in the next four
    // bytes.
    if (length == 0) {
        if (remaining < 8) return hap_result_bad_frame;
        length = hap_read_u32(p + 4);
        header = 8;
    }
    // remaining is known to be at least header by now, so the subtraction cannot wrap. The long
    // form can also state a length of 0, which passes.
    if (static_cast<std::uint64_t>(length) > remaining - header) return hap_result_bad_frame;
    out.payload = p + header;
    out.length = length;
    out.header_size = header;
    out.type = p[3];
    return hap_result_ok;
}

// Compared with the whole type byte, unlike texture types, whose two halves are read separately.
constexpr std::uint8_t hap_multiple_textures = 0x0D;

unsigned int hap_read_top(const void* frame, std::uint32_t frame_length, hap_section& top) {
    if (frame_length <= 3) return hap_result_bad_frame;
    return hap_read_section(static_cast<const std::uint8_t*>(frame), frame_length, top);
}

// Gives the section of texture index. A frame without the multiple-texture wrapper is itself
// texture 0; with it, the inner sections are walked in order, as nothing states where the second
// begins.
unsigned int hap_find_texture(const void* frame, std::uint32_t frame_length, unsigned int index, hap_section& texture) {
    hap_section top;
    if (unsigned int r = hap_read_top(frame, frame_length, top); r != hap_result_ok) return r;
    if (top.type != hap_multiple_textures) {
        if (index != 0) return hap_result_bad_arguments;
        texture = top;
        return hap_result_ok;
    }
    std::uint64_t offset = 0;
    for (unsigned int step = 0;; ++step) {
        // Running past the last inner section means the index is too high, which is the caller's
        // mistake and not a damaged frame.
        if (offset >= top.length) return hap_result_bad_arguments;
        hap_section inner;
        if (unsigned int r = hap_read_section(top.payload + offset, top.length - offset, inner); r != hap_result_ok)
            return r;
        if (step == index) {
            texture = inner;
            return hap_result_ok;
        }
        // With 4-byte headers, a first texture of 100 bytes puts the second at offset 104. Every
        // step adds at least a header, so the walk ends.
        offset += static_cast<std::uint64_t>(inner.header_size) + inner.length;
    }
}

// Only the low half of the type byte names the pixel format; the high half says how the data is
// packed. 0xAB is DXT1 stored as it is, 0xCE is DXT5 in chunks.
unsigned int hap_format_of(std::uint8_t type) {
    switch (type & 0x0F) {
        case 0xB: return hap_format_rgb_dxt1;
        case 0xE: return hap_format_rgba_dxt5;
        case 0xF: return hap_format_ycocg_dxt5;
        case 0x1: return hap_format_a_rgtc1;
        case 0xC: return hap_format_rgba_bptc;
        default: return hap_format_unknown;
    }
}

// The tables of a chunked texture, as pointers into the frame. Counts are in entries: one byte
// each for compressors, four for sizes and offsets.
struct hap_instructions {
    const std::uint8_t* compressors = nullptr;
    std::uint32_t compressor_count = 0;
    const std::uint8_t* sizes = nullptr;
    std::uint32_t size_count = 0;
    const std::uint8_t* offsets = nullptr;
    std::uint32_t offset_count = 0;
    const std::uint8_t* chunk_data = nullptr;
    std::uint64_t chunk_data_length = 0;
};

// The texture's payload opens with a container section of type 0x01 that holds the tables; the
// chunks' bytes follow it. Tables may come in any order, unknown types are skipped, and of two
// tables of one type the later counts.
unsigned int hap_read_instructions(const hap_section& texture, hap_instructions& out) {
    hap_section container;
    if (hap_read_section(texture.payload, texture.length, container) != hap_result_ok || container.type != 0x01)
        return hap_result_bad_frame;
    std::uint64_t offset = 0;
    while (offset < container.length) {
        hap_section table;
        if (hap_read_section(container.payload + offset, container.length - offset, table) != hap_result_ok)
            return hap_result_bad_frame;
        if (table.type == 0x02) {
            out.compressors = table.payload;
            out.compressor_count = table.length;
        } else if (table.type == 0x03) {
            out.sizes = table.payload;
            out.size_count = table.length / 4;
        } else if (table.type == 0x04) {
            out.offsets = table.payload;
            out.offset_count = table.length / 4;
        }
        offset += static_cast<std::uint64_t>(table.header_size) + table.length;
    }
    // The offset table alone may be missing; hap_plan_chunks then takes the chunks as lying back
    // to back.
    if (out.compressors == nullptr || out.sizes == nullptr) return hap_result_bad_frame;
    const std::uint32_t counts[] = {out.compressor_count, out.size_count, out.offset_count};
    std::uint32_t common = 0;
    for (std::uint32_t count : counts) {
        if (count == 0) continue;
        if (common != 0 && count != common) return hap_result_bad_frame;
        common = count;
    }
    // Chunk offsets count from the end of the container, not from the start of the texture.
    out.chunk_data = container.payload + container.length;
    out.chunk_data_length = static_cast<std::uint64_t>(texture.payload + texture.length - out.chunk_data);
    return hap_result_ok;
}

// Damaged input is blamed on the frame; any other snappy failure counts as internal.
unsigned int hap_snappy_failure(snappy_status status) {
    return status == SNAPPY_INVALID_INPUT ? hap_result_bad_frame : hap_result_internal_error;
}

// Fills the chunk records of a chunked texture; every chunk's data must lie
// within the chunk data and the outputs within the capacity.
unsigned int hap_plan_chunks(const hap_instructions& ins, std::uint8_t* output, std::size_t capacity,
                             std::vector<hap_chunk>& chunks, std::uint64_t& total) {
    std::uint64_t running_offset = 0;
    total = 0;
    for (std::uint32_t i = 0; i < ins.compressor_count; ++i) {
        hap_chunk& chunk = chunks[i];
        chunk.compressor = ins.compressors[i];
        chunk.compressed_size = hap_read_u32(ins.sizes + 4 * static_cast<std::size_t>(i));
        // Without offsets, compressed sizes of 100 and 60 put the chunks at 0 and 100.
        const std::uint64_t start =
            ins.offsets != nullptr ? hap_read_u32(ins.offsets + 4 * static_cast<std::size_t>(i)) : running_offset;
        // The first test keeps the subtraction in the second from wrapping.
        if (start > ins.chunk_data_length || chunk.compressed_size > ins.chunk_data_length - start)
            return hap_result_bad_frame;
        chunk.compressed = ins.chunk_data + start;
        running_offset = start + chunk.compressed_size;
        if (chunk.compressor == 0x0B) {
            std::size_t length = 0;
            // Snappy data states its unpacked length at its start, so output places can be fixed
            // before anything is unpacked.
            const snappy_status status = snappy_uncompressed_length(reinterpret_cast<const char*>(chunk.compressed),
                                                                    chunk.compressed_size, &length);
            if (status != SNAPPY_OK) return hap_snappy_failure(status);
            chunk.uncompressed_size = length;
        } else {
            // An unknown compressor is also planned by its stored size; hap_decode_chunk rejects
            // it later.
            chunk.uncompressed_size = chunk.compressed_size;
        }
        total += chunk.uncompressed_size;
        if (total > capacity) return hap_result_buffer_too_small;
        // The outputs lie end to end without overlap, which lets chunks be unpacked at the same
        // time. Unpacked sizes of 256 and 128 go to 0 and 256, with a total of 384. The pointer is
        // formed only after the total has passed the capacity test.
        chunk.output = output + (total - chunk.uncompressed_size);
    }
    return hap_result_ok;
}

unsigned int hap_decode_chunked(const hap_section& texture, hap_chunk_callback callback, void* info,
                                std::uint8_t* output, std::size_t capacity, std::uint64_t& used) {
    hap_instructions ins;
    if (unsigned int r = hap_read_instructions(texture, ins); r != hap_result_ok) return r;
    used = 0;
    // An empty compressor table succeeds with nothing written and used at 0.
    if (ins.compressor_count == 0) return hap_result_ok;
    std::vector<hap_chunk> chunks;
    try {
        chunks.resize(ins.compressor_count);
    } catch (const std::bad_alloc&) {
        return hap_result_internal_error;
    }
    std::uint64_t total = 0;
    if (unsigned int r = hap_plan_chunks(ins, output, capacity, chunks, total); r != hap_result_ok) return r;
    // A single chunk is unpacked on the calling thread, without the callback.
    if (chunks.size() == 1)
        hap_decode_chunk(chunks.data(), 0);
    else
        callback(&hap_decode_chunk, chunks.data(), static_cast<unsigned int>(chunks.size()), info);
    // The failure with the lowest index is reported, whichever chunk failed first in time; used
    // then stays 0.
    for (const hap_chunk& chunk : chunks)
        if (chunk.result != hap_result_ok) return chunk.result;
    used = total;
    return hap_result_ok;
}

// Unpacks a texture held as one snappy block. Damaged input gives hap_result_internal_error here,
// while in a chunk it gives hap_result_bad_frame.
unsigned int hap_decode_snappy(const hap_section& texture, std::uint8_t* output, std::size_t capacity,
                               std::uint64_t& used) {
    std::size_t length = 0;
    const char* input = reinterpret_cast<const char*>(texture.payload);
    if (snappy_uncompressed_length(input, texture.length, &length) != SNAPPY_OK) return hap_result_internal_error;
    // The stated length is tested before unpacking, since snappy writes that many bytes to the
    // output.
    if (length > capacity) return hap_result_buffer_too_small;
    if (snappy_uncompress(input, texture.length, reinterpret_cast<char*>(output), &length) != SNAPPY_OK)
        return hap_result_internal_error;
    used = length;
    return hap_result_ok;
}

}  // namespace

// Counts the inner sections by their headers, without looking at their types. One damaged header
// fails the whole count and leaves the caller's number untouched; an empty wrapper gives 0.
unsigned int HapGetFrameTextureCount(const void* frame, std::uint32_t frame_length, int* count) {
    if (frame == nullptr || count == nullptr) return hap_result_bad_arguments;
    hap_section top;
    if (unsigned int r = hap_read_top(frame, frame_length, top); r != hap_result_ok) return r;
    if (top.type != hap_multiple_textures) {
        *count = 1;
        return hap_result_ok;
    }
    int found = 0;
    std::uint64_t offset = 0;
    while (offset < top.length) {
        hap_section inner;
        if (unsigned int r = hap_read_section(top.payload + offset, top.length - offset, inner); r != hap_result_ok)
            return r;
        offset += static_cast<std::uint64_t>(inner.header_size) + inner.length;
        ++found;
    }
    *count = found;
    return hap_result_ok;
}

// Reads headers only, so it is cheap enough for a probe. The caller's format is written even when
// it is unknown and the call fails.
unsigned int hap_get_frame_texture_format(const void* frame, std::uint32_t frame_length, unsigned int index,
                                          unsigned int* format) {
    if (frame == nullptr || format == nullptr || index > 1) return hap_result_bad_arguments;
    hap_section texture;
    if (unsigned int r = hap_find_texture(frame, frame_length, index, texture); r != hap_result_ok) return r;
    *format = hap_format_of(texture.type);
    return *format == hap_format_unknown ? hap_result_bad_frame : hap_result_ok;
}

// On failure the format may already be set and the output partly written, but bytes_used is
// written only on success and may be null. An exception from the callback passes through to the
// caller.
unsigned int HapDecode(const void* frame, std::uint32_t frame_length, unsigned int index, hap_chunk_callback callback,
                       void* info, void* output, std::size_t capacity, std::size_t* bytes_used, unsigned int* format) {
    if (frame == nullptr || callback == nullptr || output == nullptr || format == nullptr || index > 1)
        return hap_result_bad_arguments;
    hap_section texture;
    if (unsigned int r = hap_find_texture(frame, frame_length, index, texture); r != hap_result_ok) return r;
    *format = hap_format_of(texture.type);
    if (*format == hap_format_unknown) return hap_result_bad_frame;
    auto* out = static_cast<std::uint8_t*>(output);
    std::uint64_t used = 0;
    unsigned int result = hap_result_bad_frame;
    // The high half of the type byte picks the packing; any value not listed leaves the result at
    // hap_result_bad_frame.
    switch (texture.type >> 4) {
        case 0xC: result = hap_decode_chunked(texture, callback, info, out, capacity, used); break;
        case 0xB: result = hap_decode_snappy(texture, out, capacity, used); break;
        case 0xA:
            if (texture.length > capacity) return hap_result_buffer_too_small;
            std::memcpy(out, texture.payload, texture.length);
            used = texture.length;
            result = hap_result_ok;
            break;
        default: break;
    }
    if (result == hap_result_ok && bytes_used != nullptr) *bytes_used = static_cast<std::size_t>(used);
    return result;
}

// May run on several threads at once: each call touches only its own record and the output range
// planned for it.
void hap_decode_chunk(void* chunks, unsigned int index) {
    hap_chunk& chunk = static_cast<hap_chunk*>(chunks)[index];
    if (chunk.compressor == 0x0B) {
        // Snappy reads length as the room in the output and sets it to the bytes written.
        std::size_t length = chunk.uncompressed_size;
        const snappy_status status =
            snappy_uncompress(reinterpret_cast<const char*>(chunk.compressed), chunk.compressed_size,
                              reinterpret_cast<char*>(chunk.output), &length);
        chunk.result = status == SNAPPY_OK ? hap_result_ok : hap_snappy_failure(status);
    } else if (chunk.compressor == 0x0A) {
        // Stored chunks were planned with equal sizes in and out, so the compressed size is also
        // the room in the output.
        if (chunk.compressed_size != 0) std::memcpy(chunk.output, chunk.compressed, chunk.compressed_size);
        chunk.result = hap_result_ok;
    } else {
        chunk.result = hap_result_bad_frame;
    }
}
