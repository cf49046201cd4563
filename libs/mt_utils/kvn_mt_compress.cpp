// mt_compress: the slice stream writer.
#include <cstring>

#include "kvn_mt_library_state.h"
#include "kvn_mt_slice_compressor.h"
#include "kvn_mt_slice_descriptor_io.h"
#include "kvn_mt_utils.h"

extern "C" std::size_t mt_compress(const char* in_data, std::int32_t in_len, char* out_data, std::int32_t out_len,
                                   t_mt_comp_type comp_type) {
    using namespace kvn_mt;
    if (in_len < 0) {
        return 0;
    }
    const int threads = team_size();
    const int slices = in_len / LZF_SLICE + 1;
    std::size_t running = 0;

    // Slices compress concurrently; the ordered appends make the stream
    // byte-for-byte what a sequential run writes.
#pragma omp parallel for schedule(dynamic, 1) ordered num_threads(threads)
    for (int i = 0; i < slices; ++i) {
        const std::int32_t chunk_size = i == slices - 1 ? in_len % LZF_SLICE : LZF_SLICE;
        const std::int32_t offset = i * LZF_SLICE;
        const compressed_slice slice = compress_slice(in_data + offset, chunk_size, comp_type);
#pragma omp ordered
        {
            const t_slicedescriptor d{offset, chunk_size, static_cast<std::int32_t>(running + 16),
                                      slice.stored ? -slice.size : slice.size};
            write_descriptor(out_data + running, d);
            if (slice.size > 0) {
                std::memcpy(out_data + running + 16, slice.bytes, static_cast<std::size_t>(slice.size));
            }
            running += 16 + static_cast<std::size_t>(slice.size);
        }
    }
    std::memset(out_data + running, 0, 16);
    return running + 16;
}
