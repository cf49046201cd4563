/*
 * Polls a Wii remote on a thread of its own and posts what changed. One table ties names, key
 * pairs and button bits together, and the name lookups, the key lookups and the button posting all
 * read it. The constructor connects and configures the kit, then hands it to the polling thread,
 * which sleeps, refreshes and posts until stop_ is set. The name of the last button posted is
 * carried from one poll to the next, since the release needs it.
 */
#include "io/kvn_iowii.h"

#include <chrono>
#include <exception>
#include <utility>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/math/kvn_float_compare.h"
#include "foundation/report/kvn_crash_dumps.h"
#include "foundation/report/kvn_report.h"
#include "io/kvn_iomapline.h"
#include "platform/kvn_thread_priority.h"

namespace {

struct wii_event {
    const char* name;
    std::int32_t keyA;
    std::int32_t keyB;
    std::uint16_t bit;  // 0 for the infrared values
};

// In the order of registration; the buttons in the order they are posted.
constexpr wii_event wii_events[] = {
    {"Left", 1, 0, 0x0001}, {"Right", 2, 0, 0x0002},  {"Down", 3, 0, 0x0004},  {"Up", 4, 0, 0x0008},
    {"Plus", 5, 0, 0x0010}, {"Two", 6, 0, 0x0100},    {"One", 7, 0, 0x0200},   {"B", 8, 0, 0x0400},
    {"A", 9, 0, 0x0800},    {"Minus", 10, 0, 0x1000}, {"Home", 11, 0, 0x8000}, {"IR1X", 20, 0, 0},
    {"IR1Y", 21, 0, 0},     {"IR2X", 20, 1, 0},       {"IR2Y", 21, 1, 0},      {"IR3X", 20, 2, 0},
    {"IR3Y", 21, 2, 0},     {"IR4X", 20, 3, 0},       {"IR4Y", 21, 3, 0},
};

// The union of the button bits in the table. Masking with it means that a word other than zero has
// at least one button of the table held.
constexpr std::uint16_t all_buttons = 0x9f1f;
constexpr std::int32_t ir_x_key = 20;
constexpr std::int32_t ir_y_key = 21;
constexpr int connect_tries = 6;
constexpr int connect_retry_ms = 1000;
constexpr std::uint8_t all_leds = 0x0f;
constexpr int poll_priority = 10;

const wii_event* find_event(const std::string& name) {
    for (const wii_event& event : wii_events)
        if (name == event.name) return &event;
    return nullptr;
}

}  // namespace

kvn_iowii::kvn_iowii(kvn_io_receivers& receivers, kvn_wii_kit_factory make_kit, sleep_function sleep_between_tries)
    : kvn_iobase(receivers, "wii", kvn_io_event::source_wii) {
    if (config_.get(kvn_settings::io_wii_open_wii)) open_remote(make_kit, sleep_between_tries);
}

// The order matters: the flag ends the loop, the join waits for a poll in progress, and only then
// may the kit go, because the thread uses it without a lock.
kvn_iowii::~kvn_iowii() {
    stop_ = true;
    if (poller_.joinable()) poller_.join();
    kit_.reset();
}

void kvn_iowii::open_remote(const kvn_wii_kit_factory& make_kit, const sleep_function& sleep_between_tries) {
    try {
        kit_ = make_kit();
        KVN_INFO("Try to open Wii device");
        // The wait is skipped after the last try, so six failed tries cost five waits, 5 seconds
        // in all.
        for (int attempt = 0; attempt < connect_tries && !kit_->connect(); ++attempt)
            if (attempt + 1 < connect_tries) sleep_between_tries(connect_retry_ms);
        // The kit object is kept after a failure, so has_kit can be true while is_polling is
        // false.
        if (!kit_->is_connected()) {
            KVN_INFO("IO010: Could not open Wii device");
            return;
        }
        // Set up before the thread starts: from then on only it touches the kit.
        kit_->set_leds(all_leds);
        kit_->set_report_type(kit_->has_extension() ? kvn_wii_kit::report_buttons_accel_ir_extension
                                                    : kvn_wii_kit::report_buttons_accel_ir);
        // Read before the thread starts: the polling thread never asks the store.
        const int wait_ms = config_.get(kvn_settings::io_wii_polling_wait);
        poller_ = std::thread([this, wait_ms] {
            install_se_translator();
            kvn_thread_priority::lower_calling_thread(poll_priority);
            std::string last_button;
            while (!stop_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
                // The flag may have been set during the sleep; testing it again avoids one more
                // refresh during shutdown.
                if (stop_) break;
                // Caught inside the loop, so a failed poll is logged and the next one still runs.
                // An exception leaving the thread function would end the program.
                try {
                    poll(last_button);
                } catch (const std::exception& error) {
                    KVN_INFO(std::string("Wii device: ") + error.what());
                }
            }
        });
        KVN_INFO("Opened WII device");
    } catch (const std::exception& error) {
        KVN_INFO(std::string("IO010: Could not open Wii device: ") + error.what());
    }
}

void kvn_iowii::poll(std::string& last_button) {
    const std::uint32_t flags = kit_->refresh();
    if (flags & kvn_wii_kit::buttons_changed) {
        const std::uint16_t pressed = kit_->buttons() & all_buttons;
        const float value = pressed != 0 ? 1.0f : 0.0f;
        // The release branch needs a remembered button. With nothing held and nothing remembered
        // the other branch runs, but no bit matches and nothing is posted.
        if (float_equals(value, 0.0f) && !last_button.empty()) {
            // The lookup can't return null here, because last_button is only ever filled with
            // names from this table.
            const wii_event* last = find_event(last_button);
            post_value(last->keyA, last->keyB, 0.0f);
            last_button.clear();
        } else {
            for (const wii_event& event : wii_events) {
                // The infrared rows have no bit and are posted further down from the dots.
                if (event.bit == 0 || (pressed & event.bit) == 0) continue;
                post_value(event.keyA, event.keyB, value);
                // Overwritten at each match, so the held button furthest down the table remains:
                // with B and A held it is A.
                last_button = event.name;
            }
        }
    }
    if (flags & kvn_wii_kit::ir_changed) {
        const auto dots = kit_->ir_dots();
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(dots.size()); ++i) {
            // A hidden dot posts nothing, not a zero, and the others keep their own index: with
            // only dot 2 visible the keys are (20, 2) and (21, 2).
            if (!dots[static_cast<std::size_t>(i)].visible) continue;
            // Raw x 512 becomes 0.5; below, raw y 384 becomes 0.5 as well.
            post_value(ir_x_key, i, static_cast<float>(dots[static_cast<std::size_t>(i)].raw_x) * (1.0f / 1024.0f));
            post_value(ir_y_key, i, static_cast<float>(dots[static_cast<std::size_t>(i)].raw_y) / 768.0f);
        }
    }
}

void kvn_iowii::post_value(std::int32_t keyA, std::int32_t keyB, float value) {
    kvn_io_event event;
    event.value = value;
    event.raw_value = value;
    event.mode = kvn_io_event::mode_fix;
    event.source = source();
    post_event(keyA, keyB, event);
}

std::vector<std::string> kvn_iowii::event_names() const {
    std::vector<std::string> names;
    for (const wii_event& event : wii_events) names.emplace_back(event.name);
    return names;
}

std::string kvn_iowii::keys_to_text(std::int32_t keyA, std::int32_t keyB) const {
    for (const wii_event& event : wii_events)
        if (event.keyA == keyA && event.keyB == keyB) return event.name;
    return "---";
}

kvn_iobase::key_pair kvn_iowii::text_to_keys(const std::string& text) const {
    const wii_event* event = find_event(text);
    if (!event) return {kvn_iomapline::no_key, kvn_iomapline::no_key};
    return {event->keyA, event->keyB};
}
