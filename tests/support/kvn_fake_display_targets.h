// Display targets for keystone tests: output windows and monitors that are
// plain records, test windows that note what they were told, a settable
// main frame rectangle, and logs of the display changes and set-up
// commands asked for.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "keystone/outputs/kvn_display_test_window.h"
#include "keystone/outputs/kvn_output_display_modes.h"

namespace kvn_test {

// A test window that keeps its state for the test to read.
class fake_test_window : public kvn_display_test_window {
public:
    // Shared between the window and the test_windows list, so a test can still read it after the
    // code under test has destroyed the window.
    struct state {
        int frames = 0;
        kvn_output_display_mode look;
        wxRect rect{0, 0, 0, 0};
        bool forced = false;
        bool shown = false;
        int presents = 0;
        bool destroyed = false;
    };
    explicit fake_test_window(std::shared_ptr<state> kept) : state_(std::move(kept)) {}
    ~fake_test_window() override { state_->destroyed = true; }
    int frames() const override { return state_->frames; }
    void set_frames(int frames) override { state_->frames = frames; }
    void set_look(const kvn_output_display_mode& mode) override { state_->look = mode; }
    void place(const wxRect& rect, bool force) override {
        state_->rect = rect;
        state_->forced = force;
    }
    void show(bool shown) override { state_->shown = shown; }
    void present() override {
        ++state_->presents;
        // Stops at 0 instead of going negative: after set_frames(2), three presents leave frames
        // at 0 and presents at 3.
        if (state_->frames > 0) --state_->frames;
    }

private:
    std::shared_ptr<state> state_;
};

class fake_display_targets : public kvn_output_display_targets {
public:
    struct window_record {
        kvn_output_window_view view;
        bool shown = true;
        bool title_bar = false;
        kvn_output_display_mode mode;
    };

    // The records win as soon as there is one. With windows at 3 and no records the count is 3,
    // yet window(0) gives a default view and the setters do nothing, because they check the index
    // against window_list.
    std::size_t count() const override { return window_list.empty() ? windows : window_list.size(); }
    void set_display_mode(std::size_t index, const kvn_output_display_mode& mode) override {
        if (index >= window_list.size()) return;
        window_list[index].mode = mode;
        // The view holds its own frame count, and window() hands out only the view, so it has to
        // follow the mode.
        window_list[index].view.frames = mode.frames;
    }
    kvn_output_window_view window(std::size_t index) const override {
        return index < window_list.size() ? window_list[index].view : kvn_output_window_view{};
    }
    void show_window(std::size_t index, bool shown) override {
        if (index < window_list.size()) window_list[index].shown = shown;
    }
    void set_title_bar(std::size_t index, bool shown, int width, int height) override {
        if (index >= window_list.size()) return;
        window_list[index].title_bar = shown;
        // Only the size changes, the position stays; the size is taken whether the title bar is
        // shown or hidden.
        window_list[index].view.rect.width = width;
        window_list[index].view.rect.height = height;
    }
    void move_window(std::size_t index, const wxRect& rect) override {
        if (index < window_list.size()) window_list[index].view.rect = rect;
    }
    void delete_window(std::size_t index) override {
        // Later records move down by one, so indices taken before the delete no longer fit: after
        // deleting window 0 of three, the former window 1 answers to 0.
        if (index < window_list.size()) window_list.erase(window_list.begin() + static_cast<std::ptrdiff_t>(index));
    }
    std::vector<kvn_monitor_info> monitors() override { return monitor_list; }
    std::unique_ptr<kvn_display_test_window> make_test_window() override {
        // The entry is added first so that the new window can share it. Entries stay in order of
        // creation and are not removed when a window goes.
        test_windows.push_back(std::make_shared<fake_test_window::state>());
        return std::make_unique<fake_test_window>(test_windows.back());
    }
    wxRect main_frame_rect() override { return frame; }
    bool change_display_mode(const kvn_monitor_info& monitor, const wxVideoMode& mode) override {
        // A monitor with device name D1 set to 1920 by 1080 logs "mode D1 1920x1080". The entry in
        // monitor_list keeps its old values.
        log.push_back("mode " + std::string(wxString(monitor.device_name).utf8_str()) + " " +
                      std::to_string(mode.GetWidth()) + "x" + std::to_string(mode.GetHeight()));
        return true;
    }
    bool change_display_settings(const kvn_monitor_info& monitor, int x, int y, int width, int height) override {
        // The position comes before the size: D1 at -1920,0 with 1280 by 720 logs "settings D1
        // -1920,0 1280x720".
        log.push_back("settings " + std::string(wxString(monitor.device_name).utf8_str()) + " " + std::to_string(x) +
                      "," + std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height));
        return true;
    }
    void create_output_window() override { log.push_back("create window"); }
    void store_window_setup(bool include_monitors) override {
        log.push_back(include_monitors ? "store with monitors" : "store");
    }
    void restore_window_setup() override { log.push_back("restore"); }
    void load_window_setup_file() override { log.push_back("load file"); }
    void save_window_setup_file(bool include_monitors) override {
        log.push_back(include_monitors ? "save file with monitors" : "save file");
    }

    // Windows that only count (without records) ...
    std::size_t windows = 0;
    // ... or with records.
    std::vector<window_record> window_list;
    std::vector<kvn_monitor_info> monitor_list;
    std::vector<std::shared_ptr<fake_test_window::state>> test_windows;
    wxRect frame{0, 0, 1920, 1080};
    // Display changes and set-up commands share this one list, so a test can check their order
    // against each other. Edits to single windows are not logged here; they show in window_list.
    std::vector<std::string> log;
};

}  // namespace kvn_test
