// t_decoder: the decoder of one clip that shows a movie. Its thread follows
// the clip's position (kvn_syncmaster), hands decoded pictures to the
// clip's ring stream texture at the movie's pace and at the pace at which
// the GUI thread takes textures, drops pictures that are too old and keeps
// the sound just ahead of the picture. A second thread, t_unpacker, reads
// and decodes the file into a few queued pictures and about half a second
// of sound.
//
// Lifetime: the movie media holds the decoder through a shared pointer.
// The decoder owns both threads: stop() (GUI thread) asks them to end
// without waiting, and the destructor joins them (each leaves within one
// decode or wait step), so no thread outlives the decoder and nothing of
// a decoder runs after its holder has let go. GL objects (the ring
// texture) are deleted in stop(), on the GUI thread; the destructor makes
// no GL call.
//
// Threads: the GUI thread constructs and destroys the decoder and calls
// get_texture, has_frame, set_speed, seek, set_audio_mapping and stop; the
// decoder thread runs its loop, push_audio and the uploads; the unpacker
// thread does all reading, decoding and seeking.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "media/ffmpeg/kvn_ffmpeg_result.h"
#include "media/kvn_audio_output.h"

class kvn_ffmpeg_decoder_core;
class kvn_syncmaster;

class t_decoder {
public:
    // A decoder on the core (opened here unless already open), its ring
    // texture made (GUI thread, GL context current) and its thread
    // running, its sound played through output; null when any step fails
    // or there is no output.
    static std::shared_ptr<t_decoder> create(std::unique_ptr<kvn_ffmpeg_decoder_core> core, bool planar,
                                             std::shared_ptr<kvn_audio_output> output);

    ~t_decoder();
    t_decoder(const t_decoder&) = delete;
    t_decoder& operator=(const t_decoder&) = delete;

    // The clip whose position the decoder follows (null: none, it waits).
    void set_sync_master(kvn_syncmaster* master);
    // The texture of that frame (0 without a ring texture); lets the
    // decoder thread upload the next picture.
    unsigned get_texture(int frame, int offset);
    // The ring texture exists and has received more than one frame.
    bool has_frame();
    // Kept to four decimals.
    void set_speed(double speed);
    // Asks for a seek to target_ms and returns at once: the unpacker thread
    // carries it out and the pictures from the frame asked on follow.
    // incorrect_arguments for a negative target, not_initialized once
    // stopped.
    kvn_ffmpeg_result seek(std::int64_t target_ms);
    // For each output channel the source channel, -1 for none.
    void set_audio_mapping(const std::vector<int>& mapping);
    // Ends both threads (they leave promptly in every state) and deletes
    // the ring texture. GUI thread; the media drops its pointer after it.
    void stop();

    bool core_has_video() const;

    // Live decoders and unpackers in the process (any thread).
    static int live_count();
    static int live_unpacker_count();

private:
    t_decoder();
    struct state;
    std::unique_ptr<state> impl;
};
