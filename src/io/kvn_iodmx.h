// kvn_iodmx: the DMX receiver. It holds four universes of 512 channels:
// every universe a transport hands in (on_dmx_universe) is compared with the
// levels posted last, and each changed channel becomes an IO event keyed by
// (universe index 0..3, channel 1..512), value = level / 256, raw = level.
// A key pair with a 16-bit line takes the next channel as its fine byte and
// posts one event, (coarse * 256 + fine) / 65536. While the program starts
// up, received levels are only stored.
//
// It owns the transports: Art-Net is opened in the constructor from
// "/io/dmx/artnet/" and closed in the destructor; the Enttec DMX USB Pro
// widget opens next while "/io/dmx/" connectonstart is on (its DMX thread
// hands received DMX in as universe index 0); the CITP media server has its
// place (citp_*) but no transport yet; sACN ("/io/dmx/sacn/") opens after
// them. Once per frame process_events applies the events, sends output
// universe 1 to the widget when it changed, and sends the output blocks
// queued since the last frame as Art-Net.
//
// DMX out: send_output and send_output_byte set bytes of four output
// universes (for the Enttec widget); queue_output queues a block of bytes
// for an Art-Net universe.
//
// Threads: on_dmx_universe from the transports' threads (one lock of its
// own around the copy and the comparison); queue_output and the Art-Net
// output step meet under the output lock; everything else on the GUI thread.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/kvn_dmx_channel_writer.h"
#include "io/kvn_iobase.h"
#include "net/dmx/kvn_dmx_universe_sink.h"

class kvn_artnet_node;
class kvn_enttec_pro;
class kvn_ftdi_device;
class kvn_sacn_input;

class kvn_iodmx : public kvn_iobase, public kvn_dmx_universe_sink, public kvn_dmx_channel_writer {
public:
    static constexpr int universe_count = 4;
    static constexpr int channel_count = 512;
    // A universe as transports hand it: 512 levels, then 4 bytes that are 0.
    static constexpr int universe_record_size = 516;
    using universe_record = std::array<std::uint8_t, universe_record_size>;

    // Makes the FTDI device the Enttec widget is reached through; throws
    // when the driver library cannot start.
    using ftdi_factory = std::function<std::unique_ptr<kvn_ftdi_device>()>;

    // starting_up: whether the program's start-up is still going on;
    // make_ftdi: the Enttec widget's device (empty: libftdi's).
    kvn_iodmx(kvn_io_receivers& receivers, std::function<bool()> starting_up, ftdi_factory make_ftdi = {});
    ~kvn_iodmx() override;
    kvn_iodmx(const kvn_iodmx&) = delete;
    kvn_iodmx& operator=(const kvn_iodmx&) = delete;

    // ---- input (transport threads)
    void on_dmx_universe(int universe_index, const std::uint8_t* record) override;

    // ---- the receiver
    std::string get_name() const override { return "DMX"; }
    // "1/7" for (0, 7); "-/-" when a key is -33.
    std::string keys_to_text(std::int32_t keyA, std::int32_t keyB) const override;
    // "2/300" -> (1, 300); -33 for both keys unless both parts are decimal
    // integers and the universe is at least 1.
    key_pair text_to_keys(const std::string& text) const override;
    bool has_key_ranges() const override { return true; }
    // "Universe Index" 1..4 (the key counts from 0) and "First DMX Channel"
    // 1..512.
    std::optional<kvn_io_key_ranges> get_key_ranges() const override {
        return kvn_io_key_ranges{"Universe Index", "First DMX Channel", {1, 4, 1, -1}, {1, 512, 1, 0}};
    }
    void process_events() override;
    // "DMX Input: ..." to the log while "/io/dmx/" "log_dmx_input" is on.
    void log_input(const kvn_io_event& event, const kvn_iomapline& line) override;

    // ---- output (GUI thread)
    // value 0..1 to output byte floor(value * 255) of the universe index
    // (0..3) and channel index (0..511); false with "Send DMX: ..." else.
    bool send_output(std::int32_t universe_index, std::int32_t channel_index, float value) override;
    // The low 8 bits of byte, indexes as send_output (the DMX channel writer
    // that pixel grabbers send through).
    bool send_output_byte(int universe_index, int channel_index, int byte) override;
    // Queues length bytes for the Art-Net universe, starting at the 0-based
    // channel offset; a block running past channel 512 goes on in the next
    // universe. Any thread. False when nothing could be queued.
    bool queue_output(int universe, int first_channel_offset, int length, const std::uint8_t* bytes);
    // The output universe of index 0..3 (512 levels).
    const std::uint8_t* output_universe(int universe_index) const;
    bool output_changed() const { return output_changed_; }

    // ---- transports
    // (Re)opens Art-Net from the settings; true when it is open or meant to
    // stay closed.
    bool open_artnet();
    void close_artnet();
    // The Art-Net node while it is open (else null).
    const kvn_artnet_node* artnet() const { return artnet_.get(); }
    // Sends the queued blocks: one ArtDmx per touched universe, blocks of
    // one universe merged; while Art-Net is closed the queue is emptied.
    void send_artnet_output();
    // Opens the Enttec widget (device 0) and starts the DMX thread while
    // connectonstart is on, logging each step ("Cannot load ftdi library"
    // when the driver cannot start); true when it opened or is meant to stay
    // closed.
    bool open_enttec();
    // Stops the DMX thread and closes the widget.
    void close_enttec();
    bool enttec_open() const { return enttec_open_; }
    // Sends output universe 1 to the widget when it changed since the last
    // frame.
    void send_enttec_output();
    // The places of the transports KVN does not have yet: opening and
    // closing them, and their per-frame work, do nothing.
    void citp_open_if_enabled() {}
    void citp_close() {}
    void citp_update() {}
    // (Re)opens sACN from the settings, after the others.
    void open_sacn();
    void close_sacn();
    // The sACN input (null before the constructor opened it).
    const kvn_sacn_input* sacn() const { return sacn_.get(); }

private:
    struct output_block {
        int universe;
        int first_channel_offset;
        std::vector<std::uint8_t> bytes;
    };

    // Posts the changes of every universe against the posted levels,
    // passing over unchanged universes and channels. Under input_lock_.
    void post_changes();
    void post_channel(int universe_index, int channel);
    void post_16bit_pair(int universe_index, int channel);
    bool check_output_indexes(int universe_index, int channel_index) const;

    std::function<bool()> starting_up_;

    std::array<universe_record, universe_count> output_{};
    bool output_changed_ = false;

    // The transports' hand-over: the current and the posted levels.
    std::mutex input_lock_;
    std::array<universe_record, universe_count> current_{};
    std::array<universe_record, universe_count> posted_{};

    // GUI thread to the Art-Net output step.
    std::mutex output_lock_;
    std::deque<output_block> output_queue_;

    std::unique_ptr<kvn_artnet_node> artnet_;
    std::unique_ptr<kvn_sacn_input> sacn_;

    // The Enttec widget and the DMX thread that reads it.
    void run_dmx_thread();
    ftdi_factory make_ftdi_;
    std::unique_ptr<kvn_ftdi_device> ftdi_;
    std::unique_ptr<kvn_enttec_pro> enttec_;
    std::atomic<bool> enttec_open_{false};
    std::atomic<bool> stop_dmx_thread_{false};
    std::thread dmx_thread_;
};
