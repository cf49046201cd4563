// kvn_io_key_connector: turns a control released over a key of the IO
// programming map into a mapping line of the key's receiver, from the key
// pair to the control's remote-control address. The line's type, delta and
// time follow the receiver and the control's kind: on a keyboard key a
// slider or a track bounces in steps of 0.1 over 100 ms, on a MIDI key a
// choice goes to the value over 100 ms; anything else passes the value. A
// patch of a set becomes a line to the set that plays the patch (on MIDI
// keys only for the shapes that press and release). The key facet of the
// map holds one and forwards kvn_mapfacet's connect_widget and
// connect_patch to it. The line joins the receiver's mapping lines at once
// and drives the control from the key pair's next event.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/refs/kvn_wptr.h"

class kvn_iobase;
class kvn_widget;

class kvn_io_key_connector {
public:
    // shape: the facet's form on the map (0 key, 1 knob, 2 bar slider, 3
    // vertical slider, 4 key with preview strip, 5 push button).
    kvn_io_key_connector(kvn_iobase& receiver, std::int32_t keyA, std::int32_t keyB, std::int32_t shape)
        : receiver_(receiver), keyA_(keyA), keyB_(keyB), shape_(shape) {}

    // False, and nothing connected, when the widget is gone or has no
    // address.
    bool connect_widget(const kvn_wptr<kvn_widget>& widget);
    // A line to the set at set_address that plays the patch at
    // patch_index. False for an empty address.
    bool connect_patch(const std::string& set_address, std::int32_t patch_index);

private:
    struct line_values {
        std::int32_t type = 1;
        double delta = 0.0;
        double time = 0.0;
    };
    line_values values_for_kind(int widget_kind) const;
    void add_line(const std::string& address, const line_values& values);

    kvn_iobase& receiver_;
    std::int32_t keyA_;
    std::int32_t keyB_;
    std::int32_t shape_;
};
