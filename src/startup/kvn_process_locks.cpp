/*
 * Generates one accessor function per lock from a macro.
 */
#include "startup/kvn_process_locks.h"

namespace kvn_process_locks {

// Each expansion has its own function-local static, so no two names share a mutex. The language
// constructs it once even when several threads make the first call together.
#define KVN_PROCESS_LOCK(name)            \
    std::recursive_mutex& name() {        \
        static std::recursive_mutex lock; \
        return lock;                      \
    }

// A new lock needs a line here and a declaration in the header.
KVN_PROCESS_LOCK(audio_manager)
KVN_PROCESS_LOCK(widget_registry)
KVN_PROCESS_LOCK(audio_analyzer)
KVN_PROCESS_LOCK(citp_media_server)
KVN_PROCESS_LOCK(enttec_dmx)
KVN_PROCESS_LOCK(sacn_merged_data)
KVN_PROCESS_LOCK(sacn_source_detector)
KVN_PROCESS_LOCK(frame_times)
KVN_PROCESS_LOCK(downloading)
KVN_PROCESS_LOCK(media_open_map)
KVN_PROCESS_LOCK(media_unused_deletion)
KVN_PROCESS_LOCK(media_cache_reading)
KVN_PROCESS_LOCK(media_frame_data)
KVN_PROCESS_LOCK(media_memory_files)
KVN_PROCESS_LOCK(media_picture_folders)

#undef KVN_PROCESS_LOCK

}  // namespace kvn_process_locks
