// kvn_media_cache_thread: one of the two worker threads the global media
// cache owns, the compression thread (frame cache files are written there)
// and the cache loader (frame cache files are read back ahead of the clips).
// The cache's owner gives both when it builds the cache (kvn_media_cache_threads);
// the cache starts them then and stops them first when it is destroyed.
//
// Threads: the cache calls every operation on the GUI thread.
#pragma once

class kvn_cached_media;

class kvn_media_cache_thread {
public:
    virtual ~kvn_media_cache_thread() = default;

    // Creates the system thread with that priority (0 to 100, the toolkit's
    // scale) and runs it. Required.
    virtual void start(int priority) = 0;
    // Asks the thread to end and waits until it has. Required.
    virtual void stop_and_wait() = 0;
    // Holds the thread at its next stop check, where it holds no lock of
    // the frame store or the cache files, and waits until it holds there
    // (at once when it does not run); resume lets it go on. Pauses nest.
    // Required.
    virtual void pause_and_wait() = 0;
    virtual void resume() = 0;
};

class kvn_compression_thread : public kvn_media_cache_thread {
public:
    // Drops every queued work item of the media, which is about to be
    // deleted (its open failed). Required.
    virtual void remove_media(const kvn_cached_media& media) = 0;
};
