// duk_proxy_media: a script's handle on one open media, made by
// kvn.media(name), for PTZ camera commands to a live source that takes them.
// It keeps no media open: it holds a weak reference and makes it strong for
// one call at a time, so the media can be closed while the proxy lives.
//
// ptz(command, values...) gives true when the media carried the command
// out. Failures give false and set kvn.javascript_last_error: no media
// "JS002: ptz: no media", no arguments "JS001: ptz: not enough arguments",
// a media without PTZ "JS003: ptz: media has no ptz support";
// "ptz_is_supported" asks whether the media takes PTZ commands. A command
// given with another number of values than its own, or an unknown one,
// gives false and sends nothing. A command that is not a string throws.
//
// GUI thread only.
#pragma once
#include <duktape.h>

#include <memory>

#include "media/cache/kvn_cached_media.h"

class duk_proxy_media {
public:
    static constexpr const char* class_name = "duk_proxy_media";

    explicit duk_proxy_media(std::weak_ptr<kvn_cached_media> media) : media_(std::move(media)) {}

    bool isvalid() const { return !media_.expired(); }
    // The media for the length of one call, or null.
    std::shared_ptr<kvn_cached_media> lock() const { return media_.lock(); }

private:
    std::weak_ptr<kvn_cached_media> media_;
};

// Registers the class's prototype (scripts get objects from kvn.media).
void register_duk_proxy_media(duk_context* ctx);
