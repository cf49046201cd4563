// kvn_iotuio: the receiver of touch cursors sent with the TUIO protocol
// (the 2D cursor profile, carried in OSC messages). It has no socket of its
// own: the OSC object hands it every message whose address holds "/tuio"
// (parse_message). An "alive" message numbers the listed session ids by
// their place in it (the tap index); a "set" message posts the cursor's
// floats x, y, X, Y and m as events keyed (tap index + 100 x profile
// number, field number), value and raw value as received, mode fix.
//
// Tap names: "<profile>_Tap<two-digit tap>_<field>", 2Dcur_Tap03_y, for the
// tap indices below "/io/tuio" max_tap_count (5), read once when built;
// values of taps beyond are read and checked but not posted.
//
// Threads: GUI thread (the OSC dispatch); posting takes the queue lock.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "io/kvn_iobase.h"

class kvn_osc_received_message;

class kvn_iotuio : public kvn_iobase {
public:
    explicit kvn_iotuio(kvn_io_receivers& receivers);
    ~kvn_iotuio() override;
    kvn_iotuio(const kvn_iotuio&) = delete;
    kvn_iotuio& operator=(const kvn_iotuio&) = delete;

    // One received TUIO message ("alive", "set"; others are ignored).
    void parse_message(const kvn_osc_received_message& message);

    std::string get_name() const override { return "TUIO"; }
    std::vector<std::string> event_names() const override { return event_names_; }
    // The tap name of the key pair, empty when there is none.
    std::string keys_to_text(std::int32_t keyA, std::int32_t keyB) const override;
    // (-33, -33) for a text that is no tap name.
    key_pair text_to_keys(const std::string& text) const override;

private:
    void build_tap_names();
    void read_alive(const kvn_osc_received_message& message);
    void read_set(const kvn_osc_received_message& message);

    std::map<std::string, key_pair> names_;
    std::map<std::int32_t, std::map<std::int32_t, std::string>> keys_;
    std::vector<std::string> event_names_;
    // session id -> tap index, from the last "alive"
    std::map<std::int32_t, std::int32_t> sessions_;
};
