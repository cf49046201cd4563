/*
 * Wraps PortMidi streams in owning objects behind the program's MIDI interface. A successful
 * initialize sets the flag that device counting, device lookup and terminate test before they call
 * the library; the open functions go to PortMidi without that test. Each opened stream passes to a
 * wrapper whose destructor closes it, so the wrappers have to go before terminate shuts the
 * library down.
 */
#include "platform/kvn_portmidi_port.h"

#include <portmidi.h>
#include <unistd.h>

namespace {

constexpr const char* sequencer_device = "/dev/snd/seq";

class portmidi_input : public kvn_midi_port::input {
public:
    explicit portmidi_input(PortMidiStream* stream) : stream_(stream) {}
    ~portmidi_input() override { Pm_Close(stream_); }
    portmidi_input(const portmidi_input&) = delete;
    portmidi_input& operator=(const portmidi_input&) = delete;

    void set_filter(std::uint32_t mask) override { Pm_SetFilter(stream_, static_cast<std::int32_t>(mask)); }
    int poll() override { return static_cast<int>(Pm_Poll(stream_)); }
    // Takes at most one event per call. The answer is 1 with the event filled, 0 when nothing is
    // waiting, or PortMidi's negative error code; in the last two cases the caller's event stays
    // untouched.
    int read(kvn_midi_short_event& event) override {
        PmEvent buffer{};
        const int count = Pm_Read(stream_, &buffer, 1);
        if (count <= 0) return count;
        event.message = static_cast<std::uint32_t>(buffer.message);
        event.timestamp = buffer.timestamp;
        return 1;
    }

private:
    PortMidiStream* stream_;
};

class portmidi_output : public kvn_midi_port::output {
public:
    explicit portmidi_output(PortMidiStream* stream) : stream_(stream) {}
    ~portmidi_output() override { Pm_Close(stream_); }
    portmidi_output(const portmidi_output&) = delete;
    portmidi_output& operator=(const portmidi_output&) = delete;

    int write_short(std::uint32_t message) override {
        // The 0 is the timestamp, which PortMidi ignores on a stream opened with latency 0.
        return static_cast<int>(Pm_WriteShort(stream_, 0, static_cast<PmMessage>(message)));
    }

private:
    PortMidiStream* stream_;
};

}  // namespace

kvn_portmidi_port::~kvn_portmidi_port() { terminate(); }

bool kvn_portmidi_port::initialize() {
    // Without the sequencer device the machine has no MIDI devices; the
    // library would only complain about it on stderr.
    if (::access(sequencer_device, F_OK) != 0) return true;
    // A failed attempt leaves the flag false, so a later call tries again; after a success the
    // library is not started twice.
    if (!initialized_) initialized_ = Pm_Initialize() == pmNoError;
    return initialized_;
}

void kvn_portmidi_port::terminate() {
    // Clearing the flag below makes a second call do nothing, such as the destructor's after an
    // explicit terminate.
    if (initialized_) Pm_Terminate();
    initialized_ = false;
}

int kvn_portmidi_port::count_devices() { return initialized_ ? Pm_CountDevices() : 0; }

std::optional<kvn_midi_device> kvn_portmidi_port::device(int index) {
    // PortMidi gives null for an index out of range, so that case and a library not started both
    // end as an empty optional.
    const PmDeviceInfo* info = initialized_ ? Pm_GetDeviceInfo(index) : nullptr;
    if (!info) return std::nullopt;
    return kvn_midi_device{info->name ? info->name : "", info->input != 0, info->output != 0};
}

std::unique_ptr<kvn_midi_port::input> kvn_portmidi_port::open_input(int index, int buffer_size) {
    PortMidiStream* stream = nullptr;
    if (Pm_OpenInput(&stream, index, nullptr, buffer_size, nullptr, nullptr) != pmNoError) {
        if (stream) Pm_Close(stream);
        return nullptr;
    }
    return std::make_unique<portmidi_input>(stream);
}

std::unique_ptr<kvn_midi_port::output> kvn_portmidi_port::open_output(int index, int buffer_size) {
    PortMidiStream* stream = nullptr;
    if (Pm_OpenOutput(&stream, index, nullptr, buffer_size, nullptr, nullptr, 0) != pmNoError) {
        if (stream) Pm_Close(stream);
        return nullptr;
    }
    return std::make_unique<portmidi_output>(stream);
}
