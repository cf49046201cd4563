// kvn_osc_reply: an OSC reply under construction. The OSC object starts it
// (kvn_osc_replier::begin_reply) with its own leading arguments; a widget's
// osc_append_reply appends what the widget answers; the OSC object then
// finishes and sends it. GUI thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The largest packet the OSC object sends; answers that could grow past it
// (lists of texts) cut themselves to fit.
inline constexpr std::size_t kvn_osc_max_packet_size = 8192;

class kvn_osc_reply {
public:
    virtual ~kvn_osc_reply() = default;

    // One 32-bit float argument.
    virtual void append_float(float value) = 0;
    // One OSC string argument, in 8-bit text.
    virtual void append_string(const std::string& text) = 0;
    // One 32-bit integer argument.
    virtual void append_int32(std::int32_t value) = 0;
    // One boolean argument (type tag T or F, no data).
    virtual void append_bool(bool value) = 0;
    // One RGBA colour argument (type tag r): 0xRRGGBBAA.
    virtual void append_rgba(std::uint32_t value) = 0;
    // The arguments appended between these two form one array (type tags
    // [ and ]).
    virtual void begin_array() = 0;
    virtual void end_array() = 0;
    // Bytes of the packet as it would be sent with the arguments so far.
    virtual std::size_t packet_size() const = 0;
};
