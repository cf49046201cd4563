/*
 * Connects MIDI devices with the IO events. The constructor opens the selected devices and then
 * starts a thread that drains each input in turn; handle_event sorts what it reads into time code,
 * clock ticks and channel messages, and the last become IO events. In the other direction,
 * send_output scales a value to a data byte and send_control_change writes the packed message to
 * the open outputs. The device lists are filled before the thread starts and emptied after it has
 * been joined, which is why they need no lock.
 */
#include "io/kvn_iomidi.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <stdexcept>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_crash_dumps.h"
#include "foundation/report/kvn_report.h"
#include "io/kvn_iomapline.h"
#include "io/kvn_midi_message.h"
#include "io/kvn_midi_targets.h"

namespace {

constexpr int midi_output_buffer = 128;
// Drops active sensing, reset, 0xFD, start, continue, stop and tick.
constexpr std::uint32_t midi_input_filter = 0xFE00;
constexpr const char* output_suffix = " (output)";
constexpr const char* log_prefix = "kvn_iomidi::kvn_iomidi: ";

kvn_midi_timecode::settings read_timecode_settings(kvn_config& config) {
    return {config.get(kvn_settings::io_midi_timesynctomtc), config.get(kvn_settings::io_midi_sendtimecodetoplaylist)};
}

// An entry matches with or without the suffix that output_device_names appends. Names are compared
// whole and case-sensitively.
bool is_selected(const std::vector<std::string>& selection, const std::string& name) {
    return std::find(selection.begin(), selection.end(), name) != selection.end() ||
           std::find(selection.begin(), selection.end(), name + output_suffix) != selection.end();
}

bool parse_key(const std::string& text, std::int32_t& key) {
    // 11 characters are enough for the longest 32-bit value, "-2147483648".
    if (text.empty() || text.size() > 11) return false;
    std::size_t used = 0;
    try {
        const long long value = std::stoll(text, &used, 10);
        // stoll stops at the first character it cannot use, so "12x" is turned down because used
        // is 2 and not 3.
        if (used != text.size() || value < INT32_MIN || value > INT32_MAX) return false;
        key = static_cast<std::int32_t>(value);
    } catch (const std::logic_error&) {
        // Covers both exceptions of stoll, invalid_argument and out_of_range.
        return false;
    }
    // stoll skips leading white space, so " 5" has to be refused separately. At this point key is
    // already written, so callers must not use it after a false.
    return std::isdigit(static_cast<unsigned char>(text.back())) != 0 &&
           !std::isspace(static_cast<unsigned char>(text.front()));
}

}  // namespace

kvn_iomidi::kvn_iomidi(kvn_io_receivers& receivers, kvn_midi_port& port, kvn_midi_targets& targets)
    : kvn_iobase(receivers, "midi", kvn_io_event::source_midi),
      port_(port),
      targets_(targets),
      timecode_(targets, read_timecode_settings(receivers.config())) {
    std::vector<std::string> selection;
    int input_buffer = 4096;
    selection = config_.get(kvn_settings::io_midi_devices_active_midi_devices);
    translate_notes_ = config_.get(kvn_settings::io_midi_translate_note_on_off);
    input_buffer = config_.get(kvn_settings::io_midi_devices_inputbuffersize);
    port_ready_ = port_.initialize();
    // At least 1, so that a configured size of 0 or below never reaches the port.
    if (port_ready_) open_devices(selection, std::max(1, input_buffer));
    // Has to stay the last step, since receive_loop walks inputs_ without a lock. If the port
    // failed or no input opened there is no thread, and is_receiving answers false.
    if (!inputs_.empty()) thread_ = std::thread([this] { receive_loop(); });
}

kvn_iomidi::~kvn_iomidi() {
    // read_input checks the flag before each message, so even an input that never runs empty
    // cannot hold up the join.
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    while (!inputs_.empty()) inputs_.pop_back();
    while (!outputs_.empty()) outputs_.pop_back();
    // Comes after the streams are gone, and only if initialize succeeded.
    if (port_ready_) port_.terminate();
}

void kvn_iomidi::open_devices(const std::vector<std::string>& selection, int input_buffer) {
    const int count = port_.count_devices();
    for (int index = 0; index < count; ++index) {
        const std::optional<kvn_midi_device> device = port_.device(index);
        // A device without information is skipped, but its index still counts, because the port
        // addresses devices by index.
        if (!device) {
            KVN_INFO("kvn_iomidi::kvn_iomidi warning: device with no info");
            continue;
        }
        if (!is_selected(selection, device->name)) {
            KVN_INFO(wxString::FromUTF8(log_prefix + std::string("not selected: ") + device->name));
            continue;
        }
        open_device(index, *device, input_buffer);
    }
}

void kvn_iomidi::open_device(int index, const kvn_midi_device& device, int input_buffer) {
    KVN_INFO(wxString::FromUTF8(log_prefix + std::string("try open ") + device.name));
    // Output and input are tried independently; a failure is logged and the remaining devices are
    // still opened.
    if (device.output) {
        if (auto stream = port_.open_output(index, midi_output_buffer)) {
            outputs_.push_back(std::move(stream));
            KVN_INFO(wxString::FromUTF8(log_prefix + std::string("opened midi out device ") + device.name));
        } else {
            KVN_INFO(wxString::FromUTF8(log_prefix + std::string("cannot open midi out device ") + device.name));
        }
    }
    if (device.input) {
        if (auto stream = port_.open_input(index, input_buffer)) {
            // Set before the stream joins inputs_, so the thread never reads it unfiltered. Clock
            // ticks are not among the dropped messages, as handle_event passes them on.
            stream->set_filter(midi_input_filter);
            inputs_.push_back(std::move(stream));
            KVN_INFO(wxString::FromUTF8(log_prefix + std::string("opened midi in device ") + device.name));
        } else {
            KVN_INFO(wxString::FromUTF8(log_prefix + std::string("cannot open midi input device ") + device.name));
        }
    }
}

std::vector<std::string> kvn_iomidi::output_device_names(kvn_midi_port& port) {
    std::vector<std::string> names;
    if (!port.initialize()) return names;
    const int count = port.count_devices();
    for (int index = 0; index < count; ++index) {
        const std::optional<kvn_midi_device> device = port.device(index);
        if (device) names.push_back(device->output ? device->name + output_suffix : device->name);
    }
    return names;
}

// ---- receiving --------------------------------------------------------------

void kvn_iomidi::receive_loop() {
    install_se_translator();
    while (!stop_.load()) {
        // One round drains each input, then the thread sleeps for 1 ms to avoid spinning while
        // nothing arrives.
        for (const auto& input : inputs_) read_input(*input);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void kvn_iomidi::read_input(kvn_midi_port::input& input) {
    while (!stop_.load()) {
        const int pending = input.poll();
        // A failing poll would repeat about every millisecond, so only the first error is logged;
        // the flag is shared by all inputs.
        if (pending < 0 && !poll_error_logged_) {
            poll_error_logged_ = true;
            KVN_INFO("io warning: midi poll error " + std::to_string(pending));
        }
        if (pending <= 0) return;
        kvn_midi_short_event event;
        const int read = input.read(event);
        if (read < 0) {
            KVN_INFO("io warning: midi error ( overflow? )");
            // After a read error messages may be missing, so a partly collected time code is
            // dropped instead of being completed with pieces of a later one.
            timecode_.clear_quarter_frames();
        } else if (read > 0) {
            handle_event(event, input);
        } else {
            return;
        }
    }
}

void kvn_iomidi::handle_event(const kvn_midi_short_event& event, kvn_midi_port::input& input) {
    const std::uint8_t status = kvn_midi_status(event.message);
    if (status == 0xF0) {
        // A SysEx message spans several words. The collector pulls the following ones from the
        // same input through this callback, which reports the end when a read does not deliver
        // exactly one event.
        const std::vector<std::uint8_t> bytes = kvn_collect_sysex(event.message, [&input](std::uint32_t& word) {
            kvn_midi_short_event next;
            if (input.read(next) != 1) return false;
            word = next.message;
            return true;
        });
        // The size is tested first because both leading bytes are read. Any other SysEx is
        // consumed and dropped.
        if (bytes.size() >= 2 && bytes[0] == 1 && bytes[1] == 1) timecode_.full_frame(bytes);
        return;
    }
    if (status == 0xF1) {
        timecode_.quarter_frame(event);
        return;
    }
    if (status == 0xF8) {
        targets_.on_midi_clock(event.timestamp);
        return;
    }
    // Whatever is left is treated as a channel message; translate_notes_ is passed along to decide
    // how note on and off are posted.
    const kvn_midi_posting posting = kvn_midi_posting_for(event.message, translate_notes_);
    post_event(posting.keyA, posting.keyB, posting.event);
}

// ---- sending and keys -----------------------------------------------------------

bool kvn_iomidi::send_output(std::int32_t keyA, std::int32_t keyB, float value) {
    // 1.0 gives 127 and 0.5 gives 63.5, which is cut to 63. The limits are applied before the cast
    // because converting an out-of-range double to int is undefined.
    const double scaled = static_cast<double>(value) * 127.0;
    // NaN counts as 0.
    const auto data2 = static_cast<int>(scaled >= 0.0 ? std::min(scaled, 127.0) : 0.0);
    return send_control_change(keyA, keyB, data2);
}

bool kvn_iomidi::send_control_change(int channel, int controller, int value) {
    const auto status = static_cast<std::uint32_t>(0xB0 | std::clamp(channel, 0, 15));
    const auto data1 = static_cast<std::uint32_t>(std::clamp(controller, 0, 127));
    const auto data2 = static_cast<std::uint32_t>(std::clamp(value, 0, 127));
    // Status lies in the lowest byte, then the two data bytes. Channel 0, controller 7, value 127
    // gives 176 + 1792 + 8323072 = 0x7F07B0.
    const std::uint32_t message = status + data1 * 256 + data2 * 65536;
    if (outputs_.empty()) {
        KVN_ERROR("Send MIDI: No Midi Out Device");
        return false;
    }
    bool all_written = true;
    for (const auto& output : outputs_) {
        const int result = output->write_short(message);
        // A failed output does not stop the loop, so the others still get the message.
        if (result == 0) continue;
        KVN_ERROR("Send MIDI: Portaudio Error Code " + std::to_string(result));
        all_written = false;
    }
    return all_written;
}

std::string kvn_iomidi::keys_to_text(std::int32_t keyA, std::int32_t keyB) const {
    if (keyA == kvn_iomapline::no_key && keyB == kvn_iomapline::no_key) return "--/--";
    return std::to_string(keyA) + "/" + std::to_string(keyB);
}

kvn_iobase::key_pair kvn_iomidi::text_to_keys(const std::string& text) const {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t slash = text.find('/', start);
        const std::size_t end = slash == std::string::npos ? text.size() : slash;
        // Empty parts are left out, so "1//60" reads like "1/60".
        if (end > start) parts.push_back(text.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    key_pair keys{kvn_iomapline::no_key, kvn_iomapline::no_key};
    // Returns a fresh pair because parse_key may already have changed one half. "--/--" fails here
    // too, and so turns back into the pair keys_to_text wrote it for.
    if (parts.size() != 2 || !parse_key(parts[0], keys.first) || !parse_key(parts[1], keys.second))
        return {kvn_iomapline::no_key, kvn_iomapline::no_key};
    return keys;
}
