// kvn_script_composition: the program's script engine with the program's
// answers to it: the console lines go to the program's script console, the status line
// to the editor's status field, the time-out clock is the monotonic clock,
// and the render size, receivers, OSC sender, master output and widget
// registry are those of the composition at the time of each call (a
// script screenshot goes as the master output's script grab, kept to the
// screenshot folder), and so are the keystone editor, preloads canvas,
// playlist and media cache that the proxies reach. The IO map and the playlist's script cells run in
// its engine.
//
// GUI thread only.
#pragma once
#include "script/kvn_script_engine.h"
#include "script/kvn_script_services.h"

class kvn_composition;
class kvn_config;

class kvn_script_composition : public kvn_script_services {
public:
    // owner and config outlive the object; owner's parts are asked only
    // when a script runs.
    kvn_script_composition(kvn_config& config, kvn_composition& owner);

    kvn_script_engine& engine() { return engine_; }

    void print_to_script_console(const std::string& text) override;
    void print_statusline(const std::string& text) override;
    std::int64_t monotonic_ms() override;
    std::array<int, 2> render_size() override;
    kvn_io_receivers* io_receivers() override;
    kvn_osc_sender* osc_sender() override;
    void request_screenshot(const std::string& file, const std::array<int, 4>& section) override;
    kvn_widgetregistry* registry() override;
    kvn_config& config() override { return config_; }
    kvn_wptr<kvn_keystone2element> find_keystone_element(const wxString& name) override;
    kvn_preloadscanvas* preloads_canvas() override;
    kvn_playlist* playlist() override;
    kvn_cached_media* open_media(const wxString& file_name) override;
    std::shared_ptr<kvn_cached_media> find_media(const wxString& name) override;

private:
    kvn_config& config_;
    kvn_composition& owner_;
    // Made last: its first heap runs on the services above.
    kvn_script_engine engine_{*this};
};
