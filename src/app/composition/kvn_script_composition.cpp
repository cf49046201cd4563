/*
 * Answers the script engine's requests by passing them on to the composition's parts. The parts
 * are looked up anew in each call and not stored, so one that appears or goes between two scripts
 * needs no notice here. Where a part can be absent the answer is null or an empty reference, or
 * the request is dropped, and the engine's side has to cope with that. Script text arrives as
 * UTF-8 and is converted where the receiving part takes a wxString.
 */
#include "app/composition/kvn_script_composition.h"

#include <chrono>

#include "app/composition/kvn_composition.h"
#include "foundation/report/kvn_report.h"
#include "keystone/kvn_keystone2.h"
#include "media/cache/kvn_globalmediacache.h"
#include "net/osc/kvn_osc.h"
#include "render/kvn_frame_grab.h"
#include "render/kvn_render.h"

kvn_script_composition::kvn_script_composition(kvn_config& config, kvn_composition& owner)
    : config_(config), owner_(owner) {}

void kvn_script_composition::print_to_script_console(const std::string& text) {
    owner_.js_console().print_to_js_console(text);
}

void kvn_script_composition::print_statusline(const std::string& text) {
    // Bytes that are not valid UTF-8 convert to an empty string, so the field is then handed an
    // empty text.
    owner_.editor_shell().set_status_text(wxString::FromUTF8(text));
}

std::int64_t kvn_script_composition::monotonic_ms() {
    using namespace std::chrono;
    // The steady clock has no fixed starting point, so a value means something only as a
    // difference to another one. Fractions are cut off: 1500.9 ms gives 1500.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::array<int, 2> kvn_script_composition::render_size() {
    const auto [width, height] = owner_.render_size().render_size();
    return {width, height};
}

kvn_io_receivers* kvn_script_composition::io_receivers() { return &owner_.io_composition().receivers(); }

kvn_osc_sender* kvn_script_composition::osc_sender() {
    // The OSC composition can be there without an OSC object; the script then gets null.
    kvn_osc* osc = owner_.osc_composition().osc();
    return osc ? &osc->sender() : nullptr;
}

void kvn_script_composition::request_screenshot(const std::string& file, const std::array<int, 4>& section) {
    // Without a master output the request is dropped, and the script gets no sign of it.
    if (kvn_render* render = owner_.master_output())
        render->request_screenshot(wxString::FromUTF8(file), section, kvn_grab_caller::script);
}

kvn_widgetregistry* kvn_script_composition::registry() { return owner_.widget_registry(); }

// The result is a reference that does not own the element; it is empty when there is no keystone
// editor.
kvn_wptr<kvn_keystone2element> kvn_script_composition::find_keystone_element(const wxString& name) {
    kvn_keystone2* keystone = owner_.keystone_wiring().keystone();
    return keystone ? keystone->find_element_by_name(name) : kvn_wptr<kvn_keystone2element>();
}

kvn_preloadscanvas* kvn_script_composition::preloads_canvas() { return owner_.preload_wiring().canvas(); }

kvn_playlist* kvn_script_composition::playlist() { return owner_.playlist_wiring().playlist(); }

kvn_cached_media* kvn_script_composition::open_media(const wxString& file_name) {
    kvn_globalmediacache* cache = owner_.media_cache();
    return cache ? cache->open_media(file_name, false, false) : nullptr;
}

std::shared_ptr<kvn_cached_media> kvn_script_composition::find_media(const wxString& name) {
    kvn_globalmediacache* cache = owner_.media_cache();
    if (!cache) return nullptr;
    // The name is tried first as the script gave it.
    if (std::shared_ptr<kvn_cached_media> live = cache->find_media(name)) return live;
    // A file's media is kept under its path as it was opened.
    const kvn_globalmediacache::media_map open = cache->copy_media_map();
    // The second try uses the key form of the name, since the map is searched by key and not by
    // the raw text.
    const auto found = open.find(media_map_key(name));
    // The map searched is a local copy that goes on return; the shared pointer handed out keeps
    // the media alive without it.
    return found == open.end() ? nullptr : found->second;
}
