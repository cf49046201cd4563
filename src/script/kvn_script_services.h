// kvn_script_services: what the script engine and the objects scripts see
// need of the program around them: the script console and the status
// line, the clock of the time-out, the render size, the control-input
// receivers (the last input values, DMX and MIDI out), the OSC sender, the
// master output's screenshots, the widget registry, and what the proxies
// stand for: the keystone editor's elements, the preloads canvas, the
// playlist and the media cache's media. The composition implements it and
// hands it to the engine.
//
// GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"

class kvn_cached_media;
class kvn_config;
class kvn_keystone2element;
class kvn_playlist;
class kvn_preloadscanvas;
class kvn_io_receivers;
class kvn_osc_sender;
class kvn_widgetregistry;

class kvn_script_services {
public:
    virtual ~kvn_script_services() = default;

    // Appends text as it stands to the script console.
    virtual void print_to_script_console(const std::string& text) = 0;
    // Shows text in the status field.
    virtual void print_statusline(const std::string& text) = 0;
    // A monotonic clock in milliseconds: the time-out of script calls.
    virtual std::int64_t monotonic_ms() = 0;
    // The render size: width, height.
    virtual std::array<int, 2> render_size() = 0;
    // The receivers, or null while there are none.
    virtual kvn_io_receivers* io_receivers() = 0;
    // The OSC object's sender, or null while there is no OSC object.
    virtual kvn_osc_sender* osc_sender() = 0;
    // Asks the master output for a script's PNG of the next frame (a file
    // name kept to the screenshot folder): section x, y, width, height, or
    // all zero for the whole picture. A later request replaces an earlier.
    virtual void request_screenshot(const std::string& file, const std::array<int, 4>& section) = 0;
    // The widget registry addresses resolve in, or null while there is none.
    virtual kvn_widgetregistry* registry() = 0;
    // The settings store (the OSC packet capacity).
    virtual kvn_config& config() = 0;

    // The first element of the keystone editor named name, or empty (no
    // such element, or no keystone editor).
    virtual kvn_wptr<kvn_keystone2element> find_keystone_element(const wxString& name) = 0;
    // The editor's preloads canvas, or null while there is none.
    virtual kvn_preloadscanvas* preloads_canvas() = 0;
    // The editor's playlist, or null while there is none.
    virtual kvn_playlist* playlist() = 0;
    // The media of a file, opened now by the media cache's factory or
    // already open; null when the cache refuses it (reported there) or
    // there is no cache.
    virtual kvn_cached_media* open_media(const wxString& file_name) = 0;
    // A shared owner of the open media of that name (a live input by its
    // device name, a file by its path), or null.
    virtual std::shared_ptr<kvn_cached_media> find_media(const wxString& name) = 0;
};
