// Shared pieces of the script tests: program services that record what the
// scripts print and ask for and answer with the keystone elements, preloads
// canvas, playlist and media a test hands in, with a monotonic clock that a test moves (or
// that moves by itself at every read), control-input receivers on the
// program's script engine, widgets with addresses in a real registry, a
// log sink and the engine time driven by hand.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/system/kvn_shell_state.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_io_test_fixture.h"
#include "script/kvn_script_engine.h"
#include "script/kvn_script_services.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace kvn_script_test {

class recording_script_services : public kvn_script_services {
public:
    explicit recording_script_services(kvn_config& store) : store_(store) {}

    void print_to_script_console(const std::string& text) override { console.push_back(text); }
    void print_statusline(const std::string& text) override { statuslines.push_back(text); }
    std::int64_t monotonic_ms() override {
        const std::int64_t now = clock_ms;
        clock_ms += clock_step_ms;
        return now;
    }
    std::array<int, 2> render_size() override { return render; }
    kvn_io_receivers* io_receivers() override { return receivers; }
    kvn_osc_sender* osc_sender() override { return sender; }
    void request_screenshot(const std::string& file, const std::array<int, 4>& section) override {
        screenshots.emplace_back(file, section);
    }
    kvn_widgetregistry* registry() override { return widget_registry; }
    kvn_config& config() override { return store_; }
    kvn_wptr<kvn_keystone2element> find_keystone_element(const wxString& name) override {
        return find_element ? find_element(name) : kvn_wptr<kvn_keystone2element>();
    }
    kvn_preloadscanvas* preloads_canvas() override { return canvas; }
    kvn_playlist* playlist() override { return list; }
    kvn_cached_media* open_media(const wxString& file_name) override {
        ++media_opens;
        return open ? open(file_name) : nullptr;
    }
    std::shared_ptr<kvn_cached_media> find_media(const wxString& name) override {
        const auto found = media.find(std::string(name.utf8_str()));
        return found == media.end() ? nullptr : found->second;
    }

    std::vector<std::string> console;
    std::vector<std::string> statuslines;
    std::int64_t clock_ms = 0;
    std::int64_t clock_step_ms = 0;  // added after every read
    std::array<int, 2> render{1280, 720};
    kvn_io_receivers* receivers = nullptr;
    kvn_osc_sender* sender = nullptr;
    std::vector<std::pair<std::string, std::array<int, 4>>> screenshots;
    kvn_widgetregistry* widget_registry = nullptr;
    // What the proxies stand for, as a test hands them in.
    std::function<kvn_wptr<kvn_keystone2element>(const wxString&)> find_element;
    kvn_preloadscanvas* canvas = nullptr;
    kvn_playlist* list = nullptr;
    std::function<kvn_cached_media*(const wxString&)> open;
    int media_opens = 0;
    std::map<std::string, std::shared_ptr<kvn_cached_media>> media;

private:
    kvn_config& store_;
};

// The IO services of the receivers, with the engine under test.
class engine_io_services : public kvn_io_test::recording_services {
public:
    kvn_io_script_engine& script_engine() override { return *script; }
    kvn_io_script_engine* script = nullptr;
};

class script_test : public ::testing::Test {
protected:
    void SetUp() override {
        kvn_shell::set_engine_time(0.0);
        registry = std::make_unique<kvn_widgetregistry>();
        program.widget_registry = registry.get();
        io.widget_registry = registry.get();
        engine = std::make_unique<kvn_script_engine>(program);
        io.script = engine.get();
        for (const char* name : {"/testmappings/", "/keyboardmappings/", "/midimappings/", "/dmxmappings/"})
            config_store->remove_section(name);
        config_store->set_int("/io/base/", "maxqueue", 10);
        receivers = std::make_unique<kvn_io_receivers>(io, *config_store);
        program.receivers = receivers.get();
    }
    void TearDown() override {
        program.receivers = nullptr;
        test_receivers.clear();
        receivers.reset();
        engine.reset();
        widgets.clear();
        program.widget_registry = nullptr;
        io.widget_registry = nullptr;
        registry.reset();
    }

    // The value of source run in a fresh context, or its error text.
    std::string run(const std::string& source) {
        const kvn_script_engine::evaluation result = engine->evaluate(engine->new_program_context(), source);
        return result.failed ? result.failed->text : result.text;
    }

    // A receiver named name ("dmx", "midi", "keyboard", ...).
    kvn_io_test::test_receiver& receiver(const std::string& name) {
        test_receivers.push_back(std::make_unique<kvn_io_test::test_receiver>(*receivers, name));
        return *test_receivers.back();
    }

    // A widget answering address.
    kvn_io_test::target_widget& widget(const std::string& address, float value = 0.0f) {
        widgets.push_back(std::make_unique<kvn_io_test::target_widget>());
        kvn_io_test::target_widget& made = *widgets.back();
        registry->register_address(made.self(), wxString::FromUTF8(address));
        made.kvn_widget::setValue(value);
        made.set_values.clear();
        return made;
    }

    // One frame at the engine time ms: the receivers' pass, then the
    // widgets' per-frame update.
    void frame(double ms) {
        kvn_shell::set_engine_time(ms);
        receivers->process_all_receivers();
        registry->frame_update();
    }

    kvn_test::scratch_config config_store;
    kvn_test::log_recorder log;
    recording_script_services program{*config_store};
    engine_io_services io;
    std::unique_ptr<kvn_widgetregistry> registry;
    std::unique_ptr<kvn_script_engine> engine;
    std::unique_ptr<kvn_io_receivers> receivers;
    std::vector<std::unique_ptr<kvn_io_test::test_receiver>> test_receivers;
    std::vector<std::unique_ptr<kvn_io_test::target_widget>> widgets;
};

}  // namespace kvn_script_test
