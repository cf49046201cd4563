// A global media cache over fake media kinds, probes and cache threads, in
// a throw-away home with a current GL context and a log recorder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/cache/kvn_cached_media.h"
#include "media/cache/kvn_globalmediacache.h"
#include "media/cache/kvn_media_cache_thread.h"
#include "media/kvn_folder_chooser.h"
#include "media/kvn_live_source_names.h"
#include "media/kvn_media_drop_targets.h"
#include "media/kvn_media_factory.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/skin/kvn_skin_load_texture.h"

namespace kvn_media_cache_test {

// What the fakes saw, in order.
using event_log = std::vector<std::string>;

class fake_media : public kvn_cached_media {
public:
    fake_media(kvn_config& config, int kind, event_log& events)
        : kvn_cached_media(config), kind_(kind), events_(events) {}
    ~fake_media() override { events_.push_back("media destroyed " + opened_name.utf8_string()); }

    int get_media_kind() const override { return kind_; }
    bool openVerifyInit(const wxString& name) override {
        opened_name = name;
        opening_seen = is_opening();
        if (on_open) on_open(*this);
        return opens;
    }
    void loadFrameIntoTexture(unsigned&, clip_ref, int) override {}
    bool supports_reload() const override { return reloadable; }
    void release_unused_frames() override { ++housekeeping_runs; }

    // Set before openVerifyInit runs (through the factory's hook below).
    bool opens = true;
    bool reloadable = false;
    std::function<void(fake_media&)> on_open;

    wxString opened_name;
    bool opening_seen = false;
    int housekeeping_runs = 0;

private:
    int kind_;
    event_log& events_;
};

class fake_cache_thread : public kvn_compression_thread {
public:
    fake_cache_thread(std::string name, event_log& events) : name_(std::move(name)), events_(events) {}
    void start(int priority) override { events_.push_back(name_ + " start " + std::to_string(priority)); }
    void stop_and_wait() override { events_.push_back(name_ + " stop"); }
    void pause_and_wait() override { events_.push_back(name_ + " pause"); }
    void resume() override { events_.push_back(name_ + " resume"); }
    void remove_media(const kvn_cached_media& media) override {
        std::erase(queued, &media);
        events_.push_back(name_ + " dropped work");
    }
    std::vector<const kvn_cached_media*> queued;

private:
    std::string name_;
    event_log& events_;
};

// The cache's drop targets: what the test sets, counted.
class fake_drop_targets : public kvn_media_drop_targets {
public:
    void add_live_clip(kvn_cached_media* media, std::int32_t x, std::int32_t y) override {
        if (on_live_clip) on_live_clip(media, x, y);
    }
    void drop_files(const std::set<wxString>& files) override { dropped.push_back(files); }
    void name_lists_changed() override { ++list_changes; }
    void show_status(const wxString& text) override { statuses.push_back(text); }

    std::function<void(kvn_cached_media*, std::int32_t, std::int32_t)> on_live_clip;
    std::vector<std::set<wxString>> dropped;
    int list_changes = 0;
    std::vector<wxString> statuses;
};

// The operator's folder choice: what the test sets, else a cancel.
class fake_folder_chooser : public kvn_folder_chooser {
public:
    std::optional<wxString> choose_folder(const wxString& title, const wxString& start) override {
        if (!answer) return std::nullopt;
        return answer(title, start);
    }

    std::function<std::optional<wxString>(const wxString& title, const wxString& start)> answer;
};

class media_cache_test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        window = std::make_unique<kvn_test::gl_window>();
        if (!window->ok()) GTEST_SKIP() << "no GL context";
        home = std::make_unique<kvn_test::temp_home>();
        // Settings the test writes last as long as the test.
        config = std::make_unique<kvn_test::scratch_config>();
        reset_error_session();
        forget_live_source_prefixes();
        kvn_shell::forget_gui_thread();
        // Clips are registered widgets: the registry holds their strong reference.
        registry = std::make_unique<kvn_widgetregistry>();
        install_fakes();
    }

    void TearDown() override {
        drop_cache();
        registry.reset();
        config.reset();
        forget_live_source_prefixes();
        kvn_shell::forget_gui_thread();
    }

    // Every kind constructs a fake that the test can steer through
    // next_media (called on each new fake before it opens).
    void install_fakes() {
        for (int kind : {0, 2, 3, 5, 6, 7, 8, 9}) {
            factory.register_constructor(kind, [this, kind] {
                ++constructed;
                auto made = std::make_unique<fake_media>(**config, kind, events);
                last_made = made.get();
                if (next_media) next_media(*made);
                return made;
            });
        }
        factory.ffmpeg_can_open = [](const wxFileName& file) { return file.GetExt() == "mov"; };
    }

    // A cache over the fake drop targets with two fake cache threads (the
    // one before it goes first). Like the program's, it is the application
    // context's media opener while it lives, which skin pictures open
    // through.
    kvn_globalmediacache& make_cache() {
        drop_cache();
        kvn_media_cache_threads threads;
        auto made = std::make_unique<fake_cache_thread>("compression", events);
        compression = made.get();
        threads.compression = std::move(made);
        threads.loader = std::make_unique<fake_cache_thread>("loader", events);
        cache = std::make_unique<kvn_globalmediacache>(drop_targets, factory, folder_chooser, dialogs, **config,
                                                       std::move(threads));
        opener_installed = std::make_unique<kvn_scoped_install<kvn_media_opener>>(*cache);
        return *cache;
    }

    // The cache goes as the program lets it go: out of the application
    // context, with the skin pictures kept from it forgotten.
    void drop_cache() {
        opener_installed.reset();
        forget_skin_textures();
        cache.reset();
    }

    // Error and info texts logged since the recorder started.
    std::vector<std::string> logged() const {
        std::vector<std::string> texts;
        for (const kvn_test::log_record& r : log.records()) texts.push_back(r.text);
        return texts;
    }
    bool logged_text(const std::string& text) const {
        for (const std::string& t : logged())
            if (t.find(text) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<kvn_test::gl_window> window;
    std::unique_ptr<kvn_widgetregistry> registry;
    std::unique_ptr<kvn_test::temp_home> home;
    std::unique_ptr<kvn_test::scratch_config> config;
    kvn_test::log_recorder log;
    event_log events;
    fake_drop_targets drop_targets;
    fake_folder_chooser folder_chooser;
    kvn_test::fake_modal_dialogs dialogs;
    // The kinds and probes the cache makes its media with.
    kvn_media_factory factory;
    std::unique_ptr<kvn_globalmediacache> cache;
    std::unique_ptr<kvn_scoped_install<kvn_media_opener>> opener_installed;
    int constructed = 0;
    fake_media* last_made = nullptr;
    fake_cache_thread* compression = nullptr;
    std::function<void(fake_media&)> next_media;
};

}  // namespace kvn_media_cache_test
