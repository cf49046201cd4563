// mt_compress: the slice stream writer.
#include <cstring>

#include "kvn_mt_library_state.h"
#include "kvn_mt_slice_compressor.h"
#include "kvn_mt_stream_appender.h"
#include "kvn_mt_utils.h"

extern "C" std::size_t mt_compress(const char* in_data, std::int32_t in_len, char* out_data, std::int32_t out_len,
                                   t_mt_comp_type comp_type) {
    using namespace kvn_mt;
    if (in_len < 0) {
        return 0;
    }
    const int slices = in_len / LZF_SLICE + 1;
    stream_appender stream(out_data, slices);

    // Slices compress concurrently, each taken by whichever thread is free;
    // the appender puts them in index order.
    workers.run(slices, team_size(), [&](int i, int) {
        const std::int32_t chunk_size = i == slices - 1 ? in_len % LZF_SLICE : LZF_SLICE;
        stream.deliver(i, chunk_size,
                       compress_slice(in_data + static_cast<std::size_t>(i) * LZF_SLICE, chunk_size, comp_type));
    });
    const std::size_t running = stream.size();
    std::memset(out_data + running, 0, 16);
    return running + 16;
}
