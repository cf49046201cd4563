// kvn_io_receivers: the program's control-input receivers in construction
// order, and what they share: the program's services, the queue bound
// ("/io/base/" "maxqueue", read when the first receiver enters, before any
// event is posted; below 1 counts as 1)
// and the latched set of the trigger lines. The composition owns one and
// hands it to every receiver it makes; a receiver enters itself when
// constructed and leaves when destroyed. Once per frame the shell calls
// process_all_receivers. Simulated events (a line of text naming receiver,
// keys, value and mode) find their receiver here.
//
// GUI thread, except maxqueue and services, which posting threads read.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class kvn_config;
class kvn_iobase;
class kvn_io_services;

// Who asked for simulated events: the program's own texts (the playlist,
// the start-up command) report errors to the operator and forward the
// events to other machines; texts from a peer report errors as the peer's
// and forward nothing, so that machines never echo each other's events.
enum class kvn_simulate_origin { program, peer };

class kvn_io_receivers {
public:
    // The services and the settings store outlive the list.
    kvn_io_receivers(kvn_io_services& services, kvn_config& config);
    ~kvn_io_receivers();
    kvn_io_receivers(const kvn_io_receivers&) = delete;
    kvn_io_receivers& operator=(const kvn_io_receivers&) = delete;

    kvn_io_services& services() const { return services_; }
    // The settings store the receivers read.
    kvn_config& config() const { return config_; }
    int maxqueue() const { return maxqueue_; }
    const std::vector<kvn_iobase*>& list() const { return receivers_; }

    // Called by kvn_iobase only.
    void add(kvn_iobase& receiver);
    void remove(kvn_iobase& receiver);

    // The first receiver whose name equals name ignoring case, else null.
    kvn_iobase* find(const std::string& name) const;

    // Each receiver's per-frame pass, in list order.
    void process_all_receivers();
    // Each receiver loads its mapping lines again, in list order.
    void reload_all_mapping_lines();

    // Splits text at "," and simulates each part with its white space
    // stripped (an empty part after the last comma does not count).
    void simulate_events(const std::string& text, kvn_simulate_origin origin);
    // One event: receiver name, key text, optional value (a decimal number
    // in the current locale) and optional mode word ("Increment",
    // "Decrement"), separated by spaces, tabs, CR or LF.
    void simulate_event(const std::string& text, kvn_simulate_origin origin);

    // The widgets (by id) that a trigger line has seen pressed and not yet
    // released, shared by all receivers.
    std::set<std::uint32_t>& latched_widgets() { return latched_; }

private:
    kvn_io_services& services_;
    kvn_config& config_;
    int maxqueue_ = 10;
    bool maxqueue_read_ = false;
    std::vector<kvn_iobase*> receivers_;
    std::set<std::uint32_t> latched_;
};
