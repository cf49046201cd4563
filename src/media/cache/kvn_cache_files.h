// kvn_cache_files: what the readers and the writer of frame cache files
// share: the registry of attached files, the list of loaded chunks, the
// names of files in use and how files are opened. The global media cache
// owns one for the program's run and hands it to its threads.
//
// Threads: the members have their own locks; optimize_ssd is set before
// the threads start.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "media/cache/kvn_cache_file_registry.h"
#include "media/cache/kvn_cache_lock_names.h"
#include "media/cache/kvn_cached_media.h"
#include "media/cache/kvn_loaded_chunk_list.h"

struct kvn_cache_files {
    kvn_cache_file_registry registry;
    kvn_loaded_chunk_list loaded_chunks;
    kvn_cache_lock_names lock_names;
    // /performance/ checkbox_optimize_ssd: map files (true) or read them.
    bool optimize_ssd = true;
    // The first frames of the chunks a clip will reach within its
    // look-ahead, appended; throws std::runtime_error for a clip that is
    // gone. Installed by the clips' owner; empty: no clip needs any.
    std::function<void(const kvn_cached_media::clip_ref&, std::vector<std::int32_t>&)> collect_prefetch_frames;
};
