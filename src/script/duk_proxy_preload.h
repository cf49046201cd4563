// duk_proxy_preload: a script's handle on the preload clip of one place of
// the preload bank, as the place held it when kvn.preload made the proxy:
// it fills, names, places, triggers and selects that clip. It follows the
// clip, not the place (a renumbered clip keeps its proxy), through the
// program's weak reference, and never keeps it alive; once the clip is gone
// (the bank replaced by a show or bank file), or for a place that held
// none, every method answers neutrally: "", false or -33, and does nothing
// except that set_activated(false) still deselects every place.
//
// set_media opens the file through the media cache; a file the cache
// refuses leaves the preload as it was.
//
// GUI thread only.
#pragma once
#include <duktape.h>

#include <cstdint>
#include <string>

#include "foundation/refs/kvn_wptr.h"
#include "preload/kvn_preloadclip.h"

class kvn_script_services;

class duk_proxy_preload {
public:
    static constexpr const char* class_name = "duk_proxy_preload";

    // services outlives the proxy (the engine's heap goes first).
    duk_proxy_preload(kvn_wptr<kvn_preloadclip> preload, kvn_script_services& services)
        : preload_(std::move(preload)), services_(services) {}

    void clear_media();
    void set_media(const std::string& file_name);
    void set_name(const std::string& title);
    std::string get_name() const;
    // Plays the preload onto its own track and layer choices; true when a
    // layer took it.
    bool add_preload();
    // The Trigger button's press; true when the preload then has a layer.
    bool trigger_preload();
    bool get_activated() const;
    void set_activated(bool on);
    std::int32_t get_layer_position() const;
    std::int32_t get_track_position() const;
    void set_layer_position(std::int32_t choice);
    void set_track_position(std::int32_t choice);

private:
    kvn_wptr<kvn_preloadclip> preload_;
    kvn_script_services& services_;
};

// Registers the class's prototype (scripts get objects from kvn.preload).
void register_duk_proxy_preload(duk_context* ctx);
