// Shared pieces of the IO core tests: a receiver with a key notation of its
// own ("A/B", as the MIDI receiver shows keys), program services that record
// what is forwarded and printed, a script engine that calls back, widgets
// with addresses in a real registry, a clean mapping section in the test's
// configuration store, a log sink and the engine clock driven by hand.
#pragma once
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/system/kvn_shell_state.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_io_script_engine.h"
#include "io/kvn_io_services.h"
#include "io/kvn_iobase.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"

namespace kvn_io_test {

class test_receiver : public kvn_iobase {
public:
    explicit test_receiver(kvn_io_receivers& receivers, const std::string& name = "test")
        : kvn_iobase(receivers, name, 5) {}

    std::string get_name() const override { return "Test"; }
    std::string keys_to_text(std::int32_t keyA, std::int32_t keyB) const override {
        if (keyA == kvn_iomapline::no_key && keyB == kvn_iomapline::no_key) return "--/--";
        return std::to_string(keyA) + "/" + std::to_string(keyB);
    }
    key_pair text_to_keys(const std::string& text) const override {
        int a = 0;
        int b = 0;
        char rest = 0;
        if (std::sscanf(text.c_str(), "%d/%d%c", &a, &b, &rest) != 2)
            return {kvn_iomapline::no_key, kvn_iomapline::no_key};
        return {a, b};
    }
    bool send_output(std::int32_t keyA, std::int32_t keyB, float value) override {
        sent.push_back({keyA, keyB, value});
        return true;
    }
    void log_input(const kvn_io_event& event, const kvn_iomapline& line) override {
        applied.push_back({line.keyA, line.keyB, event.value});
        if (on_input) on_input(event, line);
    }

    struct record {
        std::int32_t keyA;
        std::int32_t keyB;
        float value;
        bool operator==(const record&) const = default;
    };
    std::vector<record> sent;
    std::vector<record> applied;  // per line, in order
    std::function<void(const kvn_io_event&, const kvn_iomapline&)> on_input;
};

// Compiles a script that contains "on_trigger" to that handler; a script
// that contains "fail" fails when called.
class recording_script_engine : public kvn_io_script_engine {
public:
    kvn_io_script_compiled compile(const std::string& script) override {
        const std::int32_t context = ++last_context;
        scripts[context] = script;
        return {context, {script.find("on_trigger") != std::string::npos, false, false}, std::nullopt};
    }
    std::optional<std::string> call_on_trigger(std::int32_t context, double argument) override {
        calls.push_back(argument);
        if (scripts[context].find("fail") != std::string::npos) return std::string("boom");
        return std::nullopt;
    }
    kvn_io_script_frame_run run_frame_handlers(std::int32_t, bool repeating) override { return {repeating, {}}; }
    void forget(std::int32_t context) override { scripts.erase(context); }
    void recreate() override { ++recreations; }

    std::map<std::int32_t, std::string> scripts;
    std::vector<double> calls;
    std::int32_t last_context = 0;
    int recreations = 0;
};

class recording_services : public kvn_io_services {
public:
    void distribute_io_event(const std::string& name, const std::string& keys, const kvn_io_event& event) override {
        std::lock_guard lock(mutex);
        std::ostringstream text;
        text << name << " " << keys << " value " << event.value << " raw " << event.raw_value << " mode " << event.mode
             << " source " << event.source;
        forwarded.push_back(text.str());
    }
    void print_to_script_console(const std::string& text) override { console.push_back(text); }
    kvn_io_script_engine& script_engine() override { return engine; }
    kvn_widgetregistry* registry() override { return widget_registry; }
    kvn_modal_dialogs& dialogs() override { return kvn_app_context::current().modal_dialogs(); }
    std::uint32_t clip_preview_texture(kvn_widget& widget) override { return texture_of(clip_textures, widget); }
    std::uint32_t patch_preview_texture(kvn_widget& widget) override { return texture_of(patch_textures, widget); }
    void receiver_entered(kvn_iobase& receiver) override { comings.push_back("+" + receiver.name()); }
    void receiver_leaving(kvn_iobase& receiver) override { comings.push_back("-" + receiver.name()); }

    std::mutex mutex;
    std::vector<std::string> forwarded;
    std::vector<std::string> console;
    recording_script_engine engine;
    kvn_widgetregistry* widget_registry = nullptr;  // the test's
    // The preview textures the program gives widgets that are clips or patches.
    std::map<const kvn_widget*, std::uint32_t> clip_textures;
    std::map<const kvn_widget*, std::uint32_t> patch_textures;
    // "+name" for a receiver that entered the list, "-name" for one that left.
    std::vector<std::string> comings;

private:
    static std::uint32_t texture_of(const std::map<const kvn_widget*, std::uint32_t>& textures,
                                    const kvn_widget& widget) {
        const auto found = textures.find(&widget);
        return found == textures.end() ? 0 : found->second;
    }
};

// A widget kind with no behaviour of its own: setValue and set_value_from
// as the base has them, recorded.
class target_widget : public kvn_widget {
public:
    int get_type_id() const override { return kind; }
    void setValue(float v) override {
        kvn_widget::setValue(v);
        set_values.push_back(v);
    }
    void set_value_from(const kvn_io_event& event) override {
        events.push_back(event);
        kvn_widget::set_value_from(event);
    }
    std::vector<float> set_values;
    std::vector<kvn_io_event> events;
    int kind = kvn_widget_kind::panel;
};

// An "iomapline" element as the editors write it.
inline TiXmlElement mapline(int keyA, int keyB, const std::string& receiver, int type, double delta = 0.0,
                            double time = 0.0) {
    TiXmlElement line("iomapline");
    line.SetAttribute("keyA", keyA);
    line.SetAttribute("keyB", keyB);
    line.SetAttribute("receiver", receiver);
    line.SetDoubleAttribute("delta", delta);
    line.SetDoubleAttribute("time", time);
    line.SetAttribute("type", type);
    return line;
}

class io_test : public ::testing::Test {
protected:
    void SetUp() override {
        kvn_shell::set_engine_time(0.0);
        registry = std::make_unique<kvn_widgetregistry>();
        services.widget_registry = registry.get();
        config_store->remove_section("/testmappings/");
        config_store->remove_section("/othermappings/");
        for (const char* name : {"/keyboardmappings/", "/midimappings/", "/dmxmappings/"})
            config_store->remove_section(name);
        config_store->set_int("/io/base/", "maxqueue", 10);
        receivers = std::make_unique<kvn_io_receivers>(services, *config_store);
        receiver = std::make_unique<test_receiver>(*receivers);
    }
    void TearDown() override {
        receiver.reset();
        receivers.reset();
        widgets.clear();
        services.widget_registry = nullptr;
        registry.reset();
    }

    // A widget answering address.
    target_widget& widget(const std::string& address, float value = 0.0f) {
        widgets.push_back(std::make_unique<target_widget>());
        target_widget& made = *widgets.back();
        registry->register_address(made.self(), wxString::FromUTF8(address));
        made.kvn_widget::setValue(value);
        made.set_values.clear();
        return made;
    }
    void load_lines(const std::vector<TiXmlElement>& lines) {
        TiXmlElement section("config0");
        for (const TiXmlElement& line : lines) section.InsertEndChild(line);
        receiver->build_mapping_ui(section);
    }
    kvn_io_event event(float value, int mode = kvn_io_event::mode_fix) {
        kvn_io_event made;
        made.value = value;
        made.raw_value = value;
        made.mode = mode;
        made.source = 5;
        return made;
    }
    // One frame at the engine time ms: the receivers' pass, then the
    // widgets' per-frame update.
    void frame(double ms) {
        kvn_shell::set_engine_time(ms);
        receivers->process_all_receivers();
        registry->frame_update();
    }

    // The store lives as long as the test, as it does in the program.
    kvn_test::scratch_config config_store;
    kvn_test::log_recorder log;
    recording_services services;
    std::unique_ptr<kvn_widgetregistry> registry;
    std::unique_ptr<kvn_io_receivers> receivers;
    std::unique_ptr<test_receiver> receiver;
    std::vector<std::unique_ptr<target_widget>> widgets;
};

}  // namespace kvn_io_test
