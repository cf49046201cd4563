/*
 * Turns received DMX universes into IO events and sends DMX out through an Enttec widget and
 * Art-Net. A received record is stored in current_, compared with posted_, and each difference
 * goes to post_event, all under input_lock_ because records can come from transport threads.
 * Output takes two separate ways: bytes in output_ with a changed flag for the widget, and a
 * locked queue of blocks for Art-Net. process_events empties both after the base class has handled
 * its events. The transports call back into this object, so they must be closed before its members
 * go.
 */
#include "io/kvn_iodmx.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <new>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_caught_fault_report.h"
#include "foundation/report/kvn_crash_dumps.h"
#include "foundation/report/kvn_report.h"
#include "io/kvn_enttec_pro.h"
#include "net/dmx/kvn_artnet_node.h"
#include "net/dmx/kvn_sacn_input.h"
#include "platform/kvn_libftdi_device.h"

namespace {

// Full level 255 gives 0.99609375, not 1. Both steps are powers of two, so the products are exact
// in a float.
constexpr float iodmx_level_step = 0.00390625f;         // 1 / 256
constexpr float iodmx_fine_step = 0.0000152587890625f;  // 1 / 65536

// The fixed mode keeps the sign of a line's delta in drive_widget; the raw level travels along for
// the log.
kvn_io_event iodmx_event(float value, float raw) {
    kvn_io_event event;
    event.value = value;
    event.raw_value = raw;
    event.mode = kvn_io_event::mode_fix;
    event.source = kvn_io_event::source_dmx;
    return event;
}

// The whole of text as a base-10 integer.
bool iodmx_read_int(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The parse must end at the end of the text, so "12x" fails, as do an empty text, a leading
    // space and a number too large for int.
    return error == std::errc() && stop == end && !text.empty();
}

// Rethrowing is the way to reach the exception's type again. The pointer must not be null; the
// callers pass std::current_exception() from inside a handler.
std::string iodmx_error_text(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return caught.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

kvn_iodmx::kvn_iodmx(kvn_io_receivers& receivers, std::function<bool()> starting_up, ftdi_factory make_ftdi)
    : kvn_iobase(receivers, "dmx", kvn_io_event::source_dmx),
      starting_up_(std::move(starting_up)),
      make_ftdi_(std::move(make_ftdi)) {
    // The default must be in place before open_enttec calls the factory below.
    if (!make_ftdi_) make_ftdi_ = [] { return std::make_unique<kvn_libftdi_device>(); };
    // Art-Net and the widget each have their own try block, so a failure of the first still lets
    // the second open.
    try {
        open_artnet();
    } catch (...) {
        KVN_ERROR("IO005: Art-Net init exception: " + iodmx_error_text(std::current_exception()));
    }
    try {
        open_enttec();
    } catch (...) {
        KVN_ERROR("IO007:Severe error when opening Enttec: " + iodmx_error_text(std::current_exception()));
    }
    citp_open_if_enabled();
    open_sacn();
}

// Closing here joins the DMX thread while the lock and the level arrays it uses still exist.
// Destroying a std::thread that is still joinable would end the program.
kvn_iodmx::~kvn_iodmx() {
    close_artnet();
    close_enttec();
    citp_close();
    close_sacn();
}

// ---- input -----------------------------------------------------------------

void kvn_iodmx::on_dmx_universe(int universe_index, const std::uint8_t* record) {
    // As unsigned, a negative index becomes a huge number, so one comparison rejects both ends.
    // The record must hold at least universe_record_size bytes.
    if (static_cast<unsigned>(universe_index) >= static_cast<unsigned>(universe_count) || !record) return;
    std::lock_guard lock(input_lock_);
    std::copy(record, record + universe_record_size, current_[static_cast<std::size_t>(universe_index)].begin());
    // posted_ is left alone during start-up, so the first record after it posts all differences
    // gathered until then.
    if (starting_up_ && starting_up_()) return;
    post_changes();
}

void kvn_iodmx::post_changes() {
    // All universes are compared, not just the one that arrived, because others may hold levels
    // stored during start-up.
    for (int universe = 0; universe < universe_count; ++universe) {
        const universe_record& current = current_[static_cast<std::size_t>(universe)];
        const universe_record& posted = posted_[static_cast<std::size_t>(universe)];
        // A console repeats its universes whether they changed or not. The
        // byte after channel 512 is the fine byte of a 16-bit line on 512.
        if (std::memcmp(current.data(), posted.data(), channel_count + 1) == 0) continue;
        for (int channel = 1; channel <= channel_count; ++channel) {
            // Only a channel whose level or next level (its fine byte when it
            // is the coarse one of a 16-bit line) changed can post; the
            // 16-bit lines are looked up for those alone.
            const auto at = static_cast<std::size_t>(channel - 1);
            // For channel 512, at + 1 is index 512, still inside the 516-byte record. If channel 8
            // alone changed, channel 7 passes this test too, and its post method decides whether
            // there is anything to send.
            if (current[at] == posted[at] && current[at + 1] == posted[at + 1]) continue;
            // The coarse test comes first, so a channel that is coarse in one line and fine in
            // another posts as coarse. A channel that is just a fine byte posts nothing itself;
            // its change goes out with the channel before it.
            if (is_16bit_channel(universe, channel))
                post_16bit_pair(universe, channel);
            else if (!is_16bit_fine_channel(universe, channel))
                post_channel(universe, channel);
        }
    }
}

void kvn_iodmx::post_channel(int universe_index, int channel) {
    const std::uint8_t level =
        current_[static_cast<std::size_t>(universe_index)][static_cast<std::size_t>(channel - 1)];
    std::uint8_t& posted = posted_[static_cast<std::size_t>(universe_index)][static_cast<std::size_t>(channel - 1)];
    // Reached with an unchanged level when only the next channel changed.
    if (level == posted) return;
    posted = level;
    // Level 64 posts the value 0.25 and the raw value 64.
    post_event(universe_index, channel, iodmx_event(level * iodmx_level_step, level));
}

void kvn_iodmx::post_16bit_pair(int universe_index, int channel) {
    // For channel 512 the fine byte is the first spare byte of the record.
    const universe_record& current = current_[static_cast<std::size_t>(universe_index)];
    universe_record& posted = posted_[static_cast<std::size_t>(universe_index)];
    const auto coarse_at = static_cast<std::size_t>(channel - 1);
    const std::uint8_t coarse = current[coarse_at];
    const std::uint8_t fine = current[coarse_at + 1];
    if (coarse == posted[coarse_at] && fine == posted[coarse_at + 1]) return;
    posted[coarse_at] = coarse;
    // Storing the fine byte too keeps the same pair from posting again on the next record. Coarse
    // 128 with fine 64 posts 0.5 + 0.0009765625 = 0.5009765625, raw 32832.
    posted[coarse_at + 1] = fine;
    post_event(
        universe_index, channel,
        iodmx_event(coarse * iodmx_level_step + fine * iodmx_fine_step, static_cast<float>(coarse * 256 + fine)));
}

// ---- the receiver ----------------------------------------------------------

std::string kvn_iodmx::keys_to_text(std::int32_t keyA, std::int32_t keyB) const {
    if (keyA == kvn_iomapline::no_key || keyB == kvn_iomapline::no_key) return "-/-";
    // The universe key counts from 0 and is shown from 1, while the channel key counts from 1
    // already.
    return std::to_string(keyA + 1) + "/" + std::to_string(keyB);
}

kvn_iobase::key_pair kvn_iodmx::text_to_keys(const std::string& text) const {
    const std::size_t slash = text.find('/');
    int universe = 0;
    int channel = 0;
    // The split is at the first slash, so "1/2/3" fails on its second part, and "-/-" from
    // keys_to_text comes back as two no_key values. The channel's range is not tested: "1/900"
    // gives (0, 900).
    if (slash == std::string::npos || !iodmx_read_int(std::string_view(text).substr(0, slash), universe) ||
        !iodmx_read_int(std::string_view(text).substr(slash + 1), channel) || universe < 1)
        return {kvn_iomapline::no_key, kvn_iomapline::no_key};
    return {universe - 1, channel};
}

void kvn_iodmx::process_events() {
    // The base step runs first, so output that its events set leaves in this same call.
    kvn_iobase::process_events();
    send_enttec_output();
    send_artnet_output();
    citp_update();
}

// ---- the Enttec widget -----------------------------------------------------

bool kvn_iodmx::open_enttec() {
    if (!config_.get(kvn_settings::io_dmx_connectonstart)) return true;
    try {
        ftdi_ = make_ftdi_();
    } catch (const std::exception& error) {
        KVN_INFO(std::string("Enttec: ") + error.what());
        KVN_ERROR("Cannot load ftdi library");
        return false;
    }
    KVN_INFO("Enttec Pro Search - FTDI Driver Lookup - If there are problems, please disable VCOM Drivers");
    const int count = ftdi_->device_count();
    if (count <= 0) {
        KVN_INFO("Looking for Devices  - 0 Found");
        return false;
    }
    // The mask affects the logged number alone.
    KVN_INFO("Looking for Devices, found " + std::to_string(count & 0xff));
    // The widget object works on *ftdi_, so the device must outlive it; close_enttec resets them
    // in that order.
    enttec_ = std::make_unique<kvn_enttec_pro>(
        *ftdi_, [](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); });
    // On failure both objects stay allocated but enttec_open_ stays false, so no output is sent;
    // close_enttec frees them.
    if (!enttec_->open_device(0, config_.get(kvn_settings::io_dmx_enttec_get_widget_params_reply_delay))) return false;
    enttec_open_ = true;
    // Cleared before the thread starts, or a flag left set by an earlier close_enttec would end
    // the loop at once. Opening again needs close_enttec first, since assigning to a joinable
    // std::thread ends the program.
    stop_dmx_thread_ = false;
    dmx_thread_ = std::thread([this] { run_dmx_thread(); });
    KVN_INFO("Opened Enttec device");
    return true;
}

void kvn_iodmx::run_dmx_thread() {
    install_se_translator();
    kvn_enttec_pro::universe_record record{};
    // The flag is read between steps, so a stop takes effect after the current receive or sleep
    // returns.
    while (!stop_dmx_thread_) {
        // A step that read nothing waited in the device at most its read
        // time-out, or finds too few bytes queued: then the thread sleeps.
        if (enttec_->receive_dmx(record))
            on_dmx_universe(0, record.data());
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void kvn_iodmx::close_enttec() {
    enttec_open_ = false;
    stop_dmx_thread_ = true;
    // The join comes before the device is closed because the thread reads through enttec_. The
    // test lets this method run when no thread was started, or a second time.
    if (dmx_thread_.joinable()) dmx_thread_.join();
    if (enttec_) enttec_->close_device();
    enttec_.reset();
    ftdi_.reset();
}

void kvn_iodmx::send_enttec_output() {
    // While the widget is closed the flag stays set, so a change made meanwhile goes out in the
    // first frame after opening.
    if (!enttec_open_ || !output_changed_) return;
    output_changed_ = false;
    // The flag covers all output universes but the widget gets index 0, so a change in another
    // universe sends this one again.
    enttec_->send_dmx(output_[0].data());
}

void kvn_iodmx::log_input(const kvn_io_event& event, const kvn_iomapline& line) {
    const bool wanted = config_.get(kvn_settings::io_dmx_log_dmx_input);
    if (!wanted) return;
    // The target address is outside text: it goes in as it stands.
    char channel[16];
    // The channel comes from the line and is padded to three digits: 7 gives "007".
    std::snprintf(channel, sizeof channel, "%03i", static_cast<int>(line.keyB));
    char values[128];
    std::snprintf(values, sizeof values, ", %f, %3.0f", static_cast<double>(event.value),
                  static_cast<double>(event.raw_value));
    const std::string text = std::string("DMX Input: (") + channel + ") " + line.address + values;
    KVN_INFO(text);
}

// ---- output ----------------------------------------------------------------

bool kvn_iodmx::check_output_indexes(int universe_index, int channel_index) const {
    // Indexes count from 0 here, while the messages name the ranges counted from 1.
    if (static_cast<unsigned>(universe_index) >= static_cast<unsigned>(universe_count)) {
        KVN_ERROR("Send DMX: first index out of range [ 1..4 ]");
        return false;
    }
    if (static_cast<unsigned>(channel_index) >= static_cast<unsigned>(channel_count)) {
        KVN_ERROR("Send DMX: second index out of range [ 1..512 ]");
        return false;
    }
    return true;
}

bool kvn_iodmx::send_output(std::int32_t universe_index, std::int32_t channel_index, float value) {
    // NaN fails the test as well.
    if (!(value >= 0.0f && value <= 1.0f)) {
        KVN_ERROR("Send DMX: value out of range [ 0..1 ]");
        return false;
    }
    // The fraction is dropped: 0.5 gives 127.5 and so 127, and 255 needs a full 1.0. Going through
    // float before the floor lets a product a hair below a whole number round up to it.
    const auto byte = static_cast<int>(std::floor(static_cast<float>(static_cast<double>(value) * 255.0)));
    return send_output_byte(universe_index, channel_index, byte);
}

bool kvn_iodmx::send_output_byte(int universe_index, int channel_index, int byte) {
    if (!check_output_indexes(universe_index, channel_index)) return false;
    // The byte wraps instead of being clamped: 256 becomes 0 and -1 becomes 255. The checked index
    // stays below 512, so the four spare bytes of the record stay 0.
    output_[static_cast<std::size_t>(universe_index)][static_cast<std::size_t>(channel_index)] =
        static_cast<std::uint8_t>(byte & 0xFF);
    output_changed_ = true;
    return true;
}

// The pointer leads into the live array, so later sends show through it. A bad index gives null.
const std::uint8_t* kvn_iodmx::output_universe(int universe_index) const {
    if (static_cast<unsigned>(universe_index) >= static_cast<unsigned>(universe_count)) return nullptr;
    return output_[static_cast<std::size_t>(universe_index)].data();
}

bool kvn_iodmx::queue_output(int universe, int first_channel_offset, int length, const std::uint8_t* bytes) {
    output_block block{universe, first_channel_offset, {}};
    // A length of zero or less still queues a block and returns true, but an empty block touches
    // no universe when it is sent.
    if (length > 0) {
        if (!bytes) return false;
        try {
            // The bytes are copied before the lock is taken, so the caller's buffer is free after
            // the call and the lock covers just the push.
            block.bytes.assign(bytes, bytes + length);
        } catch (const std::bad_alloc&) {
            KVN_ERROR("IO032: No memory for a DMX output block of " + std::to_string(length) + " bytes");
            return false;
        }
    }
    std::lock_guard lock(output_lock_);
    output_queue_.push_back(std::move(block));
    return true;
}

// ---- Art-Net ----------------------------------------------------------------

void kvn_iodmx::open_sacn() {
    // The input object is made once and kept; close_sacn closes it without freeing it, so a later
    // open uses the same one.
    if (!sacn_) sacn_ = std::make_unique<kvn_sacn_input>(*this, config_);
    sacn_->open();
}

void kvn_iodmx::close_sacn() {
    if (sacn_) sacn_->close();
}

bool kvn_iodmx::open_artnet() {
    // Runs before the setting is read, so calling this with Art-Net switched off closes a node
    // that was open. It also drops blocks still queued.
    close_artnet();
    kvn_artnet_settings settings;
    if (!config_.get(kvn_settings::io_dmx_artnet_open_artnet)) return true;
    settings.network_interface = config_.get(kvn_settings::io_dmx_artnet_networkinterface);
    settings.receive_local = config_.get(kvn_settings::io_dmx_artnet_receive_local);
    settings.short_name = config_.get(kvn_settings::io_dmx_artnet_shortname);
    settings.long_name = config_.get(kvn_settings::io_dmx_artnet_longname);
    settings.subnet = config_.get(kvn_settings::io_dmx_artnet_subnet);
    settings.first_universe = config_.get(kvn_settings::io_dmx_artnet_firstuniverse);
    settings.universe_count = config_.get(kvn_settings::io_dmx_artnet_universe_count);
    try {
        // The node's constructor reports failure by throwing, which leaves artnet_ null.
        // Exceptions of other types go to the caller.
        artnet_ = std::make_unique<kvn_artnet_node>(settings, *this);
    } catch (const kvn_artnet_open_error& error) {
        if (error.where() == kvn_artnet_open_error::stage::interface) {
            KVN_ERROR("Unable to open artnet interface: (WSA) " + std::to_string(error.error_number()) + " (Art-Net) " +
                      error.what());
        } else {
            KVN_INFO(std::string("Art-Net: ") + error.what());
            KVN_ERROR("IO002: Cannot open Art-Net. Port maybe taken?");
        }
        return false;
    }
    KVN_INFO("Started artnet on " + settings.network_interface);
    return true;
}

void kvn_iodmx::close_artnet() {
    // The destructor calls this method, and an exception leaving a destructor would end the
    // program.
    try {
        artnet_.reset();
        std::lock_guard lock(output_lock_);
        output_queue_.clear();
    } catch (...) {
        KVN_ERROR("IO0004: Art-Net shutdown exception: " + iodmx_error_text(std::current_exception()));
    }
}

void kvn_iodmx::send_artnet_output() {
    try {
        std::lock_guard lock(output_lock_);
        // A new entry starts as 512 zeros, so channels no block of this frame covers go out as 0;
        // nothing is carried over from the frame before.
        std::map<int, std::array<std::uint8_t, channel_count>> universes;
        // Blocks are laid down in queue order, so where two overlap the later one wins.
        for (const output_block& block : output_queue_) {
            int start = std::clamp(block.first_channel_offset, 0, channel_count);
            int universe = block.universe;
            std::size_t from = 0;
            auto remaining = static_cast<int>(block.bytes.size());
            while (remaining > 0) {
                auto& buffer = universes.try_emplace(universe).first->second;
                // Five bytes for universe 2 at offset 510 put two into its channels 511 and 512
                // and three into channels 1 to 3 of universe 3. An offset of 512 or more copies
                // nothing in the first pass, yet its universe is still sent.
                const int n = std::min(remaining, channel_count - start);
                std::copy_n(block.bytes.begin() + static_cast<std::ptrdiff_t>(from), n, buffer.begin() + start);
                remaining -= n;
                from += static_cast<std::size_t>(n);
                ++universe;
                start = 0;
            }
        }
        // Cleared before the test for a node, so the queue does not grow while Art-Net is closed,
        // and before sending, so a send that throws does not repeat its blocks next frame.
        output_queue_.clear();
        if (!artnet_) return;
        // The map gives the universes in rising order. The number is cut to its low 8 bits when
        // sent, so 256 goes out as universe 0.
        for (const auto& [universe, levels] : universes)
            artnet_->send_dmx(static_cast<std::uint16_t>(universe & 0xFF), levels.data());
    } catch (...) {
        // Being static, one report object sees the failures of all calls, which matters for a step
        // that runs every frame.
        static kvn_caught_fault_report report("kvn_iodmx: the Art-Net output step");
        report.report_current_exception();
    }
}
