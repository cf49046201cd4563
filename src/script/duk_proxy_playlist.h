// duk_proxy_playlist: a script's handle on the playlist's transport. It
// holds nothing: every method acts on the playlist the editor holds at the
// time of the call (nothing while there is none), so every proxy, the one
// in kvn.playlist, those kvn.playlist() made before it was hidden and a
// script's own "new duk_proxy_playlist()", drives the same playlist.
//
// GUI thread only.
#pragma once
#include <duktape.h>

#include <cstdint>
#include <string>

class kvn_playlist;
class kvn_script_services;

class duk_proxy_playlist {
public:
    static constexpr const char* class_name = "duk_proxy_playlist";

    // services outlives the proxy (the engine's heap goes first).
    explicit duk_proxy_playlist(kvn_script_services& services) : services_(services) {}

    // Prepares every cue grid for playing.
    void preload_media();
    // Pauses a running playlist, resumes a paused one.
    void pause();
    // Leaves pause, else plays the active cue grid.
    void play();
    // Pauses while held; a release resumes only what the hold paused.
    void go_pause(bool held);
    // Resets from the next cue, moves to it and plays.
    void skiptonext();
    // Moves the cue pointer one cue on without playing.
    void go_next();
    // Moves the cue pointer one cue back and resets from there.
    void go_prev();
    // Resets every grid and goes to cue 0 of the first, prepared.
    void go_first();
    // Leaves pause and resets every grid from that cue.
    void navigate_index(std::int32_t cue);
    // Goes to the first cue whose comment matches the text.
    void navigate_string(const std::string& name);

private:
    kvn_script_services& services_;
    kvn_playlist* playlist() const;
};

// Registers the global constructor duk_proxy_playlist with its prototype.
void register_duk_proxy_playlist(duk_context* ctx);
