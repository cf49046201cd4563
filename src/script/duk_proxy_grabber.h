// duk_proxy_grabber: a script's handle on a mapping element found by name
// when kvn.grabber made it, for the pixels a grabber element (DMX or
// Art-Net) read back from the mapped output in its last grab. It follows
// that element through the program's weak reference (a rename keeps the
// link; an element made later under the name is not picked up) and never
// keeps it alive. Elements that are not grabbers have a grab size of 0;
// with no element: isvalid false, sizes 0, getData an empty array.
//
// getData gives w x h x 4 numbers 0..255: R, G, B, A a pixel, the rows in
// the grabber's read-back order (bottom up). It is meant for small grabs.
//
// GUI thread only.
#pragma once
#include <duktape.h>

#include <cstdint>
#include <vector>

#include "foundation/refs/kvn_wptr.h"
#include "keystone/elements/kvn_keystone2element.h"

class duk_proxy_grabber {
public:
    static constexpr const char* class_name = "duk_proxy_grabber";

    explicit duk_proxy_grabber(kvn_wptr<kvn_keystone2element> element) : element_(std::move(element)) {}

    bool isvalid() const { return static_cast<bool>(element_); }
    std::int32_t getGrabSizeX() const;
    std::int32_t getGrabSizeY() const;
    // The bytes of the last grab (zero where the element gave none).
    std::vector<std::uint8_t> getData() const;

private:
    kvn_wptr<kvn_keystone2element> element_;
};

// Registers the class's prototype (scripts get objects from kvn.grabber).
void register_duk_proxy_grabber(duk_context* ctx);
