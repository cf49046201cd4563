// kvn_iowii: the receiver of one Wii remote: its buttons and the infrared
// dots its camera sees become IO events (source 5, mode fix). A change of
// the button word posts 1.0 under every button held (in the order Left,
// Right, Down, Up, Plus, Two, One, B, A, Minus, Home, and the last of them
// is remembered); when no button is held any more the remembered button
// gets 0.0. Every visible dot i posts raw x / 1024 under (20, i) and raw y
// / 768 under (21, i).
//
// The remote is opened in the constructor only while "/io/wii" open_wii is
// on: six tries to connect, a second apart ("IO010: Could not open Wii
// device" when none answers); once connected its four LEDs light, it
// reports buttons, accelerometer and infrared (with extension bytes when
// an extension is plugged in) and a polling thread starts, sleeping
// "/io/wii" polling_wait ms (10) before each refresh.
//
// Threads: construction and destruction on the GUI thread; the polling
// thread refreshes the kit and posts (under the receiver's queue lock).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "io/kvn_iobase.h"
#include "platform/kvn_wii_kit.h"

class kvn_iowii : public kvn_iobase {
public:
    // Waits between connection tries (milliseconds); tests pass one that
    // does not sleep.
    using sleep_function = std::function<void(int milliseconds)>;

    kvn_iowii(kvn_io_receivers& receivers, kvn_wii_kit_factory make_kit, sleep_function sleep_between_tries);
    ~kvn_iowii() override;
    kvn_iowii(const kvn_iowii&) = delete;
    kvn_iowii& operator=(const kvn_iowii&) = delete;

    std::string get_name() const override { return "Wii"; }
    std::vector<std::string> event_names() const override;
    // "---" for a key pair of no event.
    std::string keys_to_text(std::int32_t keyA, std::int32_t keyB) const override;
    key_pair text_to_keys(const std::string& text) const override;

    // True while the polling thread runs (a remote was connected).
    bool is_polling() const { return poller_.joinable(); }
    // True when a kit object was made (open_wii was on).
    bool has_kit() const { return kit_ != nullptr; }

private:
    void open_remote(const kvn_wii_kit_factory& make_kit, const sleep_function& sleep_between_tries);
    void poll_loop();
    void poll(std::string& last_button);
    void post_value(std::int32_t keyA, std::int32_t keyB, float value);

    std::unique_ptr<kvn_wii_kit> kit_;
    std::atomic<bool> stop_{false};
    std::thread poller_;
};
