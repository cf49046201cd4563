// Process-wide locks of subsystems whose objects are shared across threads,
// each guarding only what its comment says. They exist from their first use
// to the end of the process. Recursive, as the code that takes them may
// take them again further down the same call.
//
// The locks of the configuration store and the heap cache live with those
// stores.
#pragma once
#include <mutex>

namespace kvn_process_locks {

std::recursive_mutex& audio_manager();         // use count of the shared audio manager
std::recursive_mutex& widget_registry();       // use count of the shared widget registry
std::recursive_mutex& audio_analyzer();        // the audio analyzer's shared state
std::recursive_mutex& citp_media_server();     // the CITP media server's library maps
std::recursive_mutex& enttec_dmx();            // the Enttec DMX USB Pro receive state
std::recursive_mutex& sacn_merged_data();      // the sACN receiver's merged data
std::recursive_mutex& sacn_source_detector();  // the sACN receiver's source detector
std::recursive_mutex& frame_times();           // measured frame times of the main layout
std::recursive_mutex& downloading();           // the downloading flag of the download dialog

// The media cache's locks.
std::recursive_mutex& media_open_map();         // the map of open media by name
std::recursive_mutex& media_unused_deletion();  // deleting media no clip uses; the cache loader
std::recursive_mutex& media_cache_reading();    // garbage collection and cache reading
std::recursive_mutex& media_frame_data();       // frame-data maps of cached frames
std::recursive_mutex& media_memory_files();     // memory-cache files
std::recursive_mutex& media_picture_folders();  // picture-folder media

}  // namespace kvn_process_locks
