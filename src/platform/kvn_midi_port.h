// kvn_midi_port: the machine's MIDI devices as the MIDI receiver uses them:
// a list of devices (index, name, input or output), input streams that are
// polled and read one short message at a time, and output streams that take
// short messages. kvn_portmidi_port is the program's; tests script one.
//
// A short message packs the status byte in bits 0-7, the first data byte in
// bits 8-15 and the second in bits 16-23; a SysEx message arrives as a run of
// such events, four bytes each, lowest byte first.
//
// Threads: the port and its streams are made and taken down by one owner;
// an input stream is then read by one thread and an output stream written
// by one thread.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct kvn_midi_device {
    std::string name;
    bool input = false;
    bool output = false;
};

struct kvn_midi_short_event {
    std::uint32_t message = 0;
    std::int32_t timestamp = 0;  // the port's clock in milliseconds
};

class kvn_midi_port {
public:
    class input {
    public:
        virtual ~input() = default;
        // Status bits whose messages the stream drops (bit n: status 0xF0 + n
        // for the system messages, as the MIDI library defines its filters).
        virtual void set_filter(std::uint32_t mask) = 0;
        // 1 when a message waits, 0 when none, a negative code on an error.
        virtual int poll() = 0;
        // 1 with one event read, 0 when none waited, a negative code on an
        // error (an overflowed buffer and the like).
        virtual int read(kvn_midi_short_event& event) = 0;
    };
    class output {
    public:
        virtual ~output() = default;
        // 0 when written, else the library's error code.
        virtual int write_short(std::uint32_t message) = 0;
    };

    virtual ~kvn_midi_port() = default;
    // True when the library is ready; the device list is read then.
    virtual bool initialize() = 0;
    virtual void terminate() = 0;
    virtual int count_devices() = 0;
    // Nothing for a device the library has no information on.
    virtual std::optional<kvn_midi_device> device(int index) = 0;
    // Null when the device does not open.
    virtual std::unique_ptr<input> open_input(int index, int buffer_size) = 0;
    virtual std::unique_ptr<output> open_output(int index, int buffer_size) = 0;
};
