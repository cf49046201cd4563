// kvn_iobase: the base of every control-input receiver (DMX, MIDI,
// keyboard, timer, TUIO, Wii). Input arrives as IO events addressed by a
// pair of integer keys whose meaning is the receiver's (shown as text by
// keys_to_text, read back by text_to_keys; -33 means no key).
//
// post_event queues an event from any thread: one queue per key pair,
// newest at the front, at most maxqueue events (the oldest is dropped);
// a post that finds events waiting is a flood: "IO012: Event flooding" is
// logged at most once a second (engine time) per receiver, naming the
// floods not logged since the last line. Once
// per frame process_events takes the oldest event of every key pair, in
// ascending key order, and applies it through the receiver's mapping lines
// (on_trigger): learn mode, the key pair's last value, each line's target
// widget by the line's type, the line's script handler and the IO
// programming map's key facets.
//
// The mapping lines live in the configuration store, in the section
// "/<name>mappings/config<currentconfig>/" as "iomapline" elements; a
// mapping file is that section saved as an XML document of its own (UTF-8;
// files that declare windows-1252 or ISO-8859-1 are converted on reading).
// Mapping files to choose from lie in "skin/io/<name>/" below the working
// directory.
//
// Threads: post_event, is_16bit_channel and is_16bit_fine_channel from any
// thread; everything else on the GUI thread. The queue lock is recursive
// and held for the whole per-frame pass, so code run by on_trigger may post
// to the same receiver. Transport threads read the 16-bit key pairs from a
// set of their own, rebuilt on the GUI thread when the lines load, never
// the key table.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <wx/filename.h>

#include "foundation/files/kvn_filesaveable.h"
#include "foundation/system/kvn_instancecounted.h"
#include "io/kvn_iokeyentry.h"
#include "io/kvn_iomapline.h"
#include "widgets/events/kvn_io_event.h"

class TiXmlDocument;
class TiXmlElement;
class kvn_config;
class kvn_io_receivers;
class kvn_mapfacet;
class kvn_widget;

// How the operator picks a key of a receiver (re-indexing a map): the first
// and last value shown, the step and the offset added to the value picked to
// give the key.
struct kvn_io_key_range {
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int32_t step = 1;
    std::int32_t offset = 0;
    bool operator==(const kvn_io_key_range&) const = default;
};

// The labels and ranges of both keys of a receiver that describes them.
struct kvn_io_key_ranges {
    std::string label_a;
    std::string label_b;
    kvn_io_key_range range_a;
    kvn_io_key_range range_b;
};

class kvn_iobase : public kvn_filesaveable, public kvn_instancecounted<kvn_iobase> {
public:
    using key_pair = std::pair<std::int32_t, std::int32_t>;

    // name: "dmx", "keyboard", "midi", "timer", "tuio", "wii"; source: the
    // kvn_io_event source code of the events it builds. Loads the mapping
    // lines and enters the receiver list.
    kvn_iobase(kvn_io_receivers& receivers, const std::string& name, std::int32_t source);
    ~kvn_iobase() override;

    // ---- events
    // Queues a copy of event for the key pair; unless forward is false the
    // event then goes to the other machines (kvn_io_services). Any thread.
    void post_event(std::int32_t keyA, std::int32_t keyB, kvn_io_event event, bool forward = true);
    // The per-frame pass; a receiver that extends it calls this one.
    virtual void process_events();
    // Applies one event of a key pair through its mapping lines.
    void on_trigger(std::int32_t keyA, std::int32_t keyB, const kvn_io_event& event);
    // The next event of this receiver, whatever its key pair, shows its keys
    // in the text control with this window identifier and sets the button
    // with it back to "Learn".
    void add_learn_window(std::int32_t window_id) { learn_list_.push_back(window_id); }

    // The value of the key pair's last applied event; 0 for a key pair with
    // lines but no event yet; -33 for a key pair the receiver does not know.
    virtual float get_last_value(std::int32_t keyA, std::int32_t keyB) const;
    bool has_mapping_lines(std::int32_t keyA, std::int32_t keyB) const;
    // True when a line of the key pair passes double precision (DMX 16 bit);
    // the fine form asks about (keyA, keyB - 1). Any thread.
    bool is_16bit_channel(std::int32_t keyA, std::int32_t keyB) const;
    bool is_16bit_fine_channel(std::int32_t keyA, std::int32_t keyB) const { return is_16bit_channel(keyA, keyB - 1); }
    // The motor-fader path: sends value to the key pair of the line loaded
    // last that targets address; nothing when no line targets it.
    void send_to_address(const std::string& address, float value);

    // ---- what a receiver adds
    virtual std::vector<std::string> choose_mapping_file() const;
    virtual std::string default_map_name() const { return name_ + "map"; }
    virtual std::vector<std::string> event_names() const { return {}; }
    virtual bool send_output(std::int32_t /*keyA*/, std::int32_t /*keyB*/, float /*value*/) { return false; }
    virtual bool has_key_ranges() const { return false; }
    // The labels and ranges of the two keys; none here (receivers whose keys
    // are numbered places, such as DMX channels, give theirs).
    virtual std::optional<kvn_io_key_ranges> get_key_ranges() const { return std::nullopt; }
    virtual void log_input(const kvn_io_event& /*event*/, const kvn_iomapline& /*line*/) {}
    // The display name ("DMX", "Midi").
    virtual std::string get_name() const = 0;
    virtual std::string keys_to_text(std::int32_t keyA, std::int32_t keyB) const = 0;
    // -33 for a key it cannot read.
    virtual key_pair text_to_keys(const std::string& text) const = 0;

    // ---- mapping lines and files
    // Replaces the lines with the "iomapline" children of element; of
    // children with equal keyA, keyB and receiver only the last stays.
    virtual void build_mapping_ui(const TiXmlElement& element);
    bool save_file(wxFileName file) override;
    // False with "IO011" when the file cannot be read; nothing changes then.
    bool load_file(wxFileName file) override;
    // True when file would load (reported as a load reports it otherwise);
    // changes nothing.
    bool check_file(const wxFileName& file) override;
    std::string config_section_path() const;
    std::unique_ptr<TiXmlElement> export_config_section() const;
    void set_config_section(const TiXmlElement& element);
    void load_mapping_lines();
    void clear_mapping_lines();
    void remove_key_lines(std::int32_t keyA, std::int32_t keyB);
    // Posts each key pair's last event again, once per line of type 1 or 11.
    void resend_last_values();

    // ---- the IO programming map
    void add_key_facet(kvn_mapfacet* facet, std::int32_t keyA, std::int32_t keyB);
    void clear_key_facets(std::int32_t keyA, std::int32_t keyB);
    // Takes a facet that goes away out of every key entry.
    void remove_key_facet(const kvn_mapfacet* facet);
    // True when the key pair has a line, or is the fine half of a 16-bit pair.
    bool is_key_mapped(std::int32_t keyA, std::int32_t keyB) const;
    // The preview textures of the key pair's targets, in line order, kept in
    // its key entry: a preload clip's (the address names "preload") and the
    // patch at index delta of a set (the address names "set"); empty for a
    // key pair the receiver does not know. GUI thread.
    std::vector<std::uint32_t> get_key_previews(std::int32_t keyA, std::int32_t keyB);
    // Adds line (an "iomapline" element) after the current mapping lines and
    // loads them (a line of equal keys and target replaces the earlier one).
    void add_mapping_line(const TiXmlElement& line);

    const std::string& name() const { return name_; }
    std::int32_t source() const { return source_; }
    // The key entry, null while the receiver does not know the key pair.
    const kvn_iokeyentry* key_entry(std::int32_t keyA, std::int32_t keyB) const;
    kvn_io_receivers& receivers() const { return receivers_; }

protected:
    kvn_config& config_;  // the receivers' store

private:
    kvn_iokeyentry& entry(std::int32_t keyA, std::int32_t keyB);
    kvn_iokeyentry* find_entry(std::int32_t keyA, std::int32_t keyB);
    void drive_widget(kvn_widget& widget, const kvn_iomapline& line, const kvn_io_event& event);
    void run_line_script(const kvn_iomapline& line, float argument);
    void run_frame_scripts();
    // Parses a mapping file; reported (IO011) and false when it is no
    // mapping document.
    static bool read_mapping_document(const wxFileName& file, TiXmlDocument& document);
    void report_flooding(std::size_t waiting);
    void serve_learn_list(std::int32_t keyA, std::int32_t keyB);
    void forget_line_scripts(kvn_iokeyentry& entry);
    void add_line(const TiXmlElement& element, std::set<key_pair>& sixteen_bit);
    void compile_script(kvn_iomapline& line);

    kvn_io_receivers& receivers_;
    std::string name_;
    std::string section_name_;
    std::int32_t source_;

    // Guards the 16-bit key pairs.
    mutable std::mutex receiver_lock_;
    std::set<key_pair> sixteen_bit_;

    std::vector<std::int32_t> learn_list_;
    std::map<std::int32_t, std::map<std::int32_t, kvn_iokeyentry>> keys_;
    std::map<std::string, key_pair> addresses_;

    mutable std::recursive_mutex queue_lock_;
    // The list's queue bound, read once.
    std::size_t maxqueue_ = 10;
    std::map<std::int32_t, std::map<std::int32_t, std::deque<kvn_io_event>>> queues_;
    // The queue of the last post and its key pair.
    std::deque<kvn_io_event>* last_queue_ = nullptr;
    key_pair last_queue_keys_;
    // The flood line's pace: engine time of the last line, floods since.
    std::int64_t flood_line_ms_ = 0;
    bool flood_logged_ = false;
    std::uint64_t floods_unlogged_ = 0;

    // Script contexts of the lines: context -> repeating (its on_trigger ran).
    std::map<std::int32_t, bool> script_contexts_;
};
