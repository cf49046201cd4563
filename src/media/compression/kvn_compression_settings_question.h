// The question a picture folder asks when it opens: how its frames are to
// be stored (compressed into frame cache files, at which quality and frame
// rate) and whether it may be used at all. The picture folder kind is given
// the question when it is registered; the application gives what answers
// it.
//
// Threads: the thread that opens the media (the GUI thread in practice).
#pragma once
#include <functional>

class kvn_cached_media;

// Asked with the opening picture folder; true: the folder may be used,
// false: the user cancelled. An empty question answers true, and the
// frames play from memory.
using kvn_compression_settings_question = std::function<bool(kvn_cached_media& folder)>;
