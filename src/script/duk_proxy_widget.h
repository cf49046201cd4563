// duk_proxy_widget: a script's handle on a widget with a remote-control
// address: its value, a timed value transition and its label text. It
// follows the widget it was made for through the program's weak reference
// and never keeps it alive; once the widget is gone (or when the address
// named none) every method answers neutrally: isvalid false, getValue -1,
// getStringValue "", the setters nothing.
//
// GUI thread only.
#pragma once
#include <duktape.h>

#include <string>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_widget.h"

class duk_proxy_widget {
public:
    static constexpr const char* class_name = "duk_proxy_widget";

    explicit duk_proxy_widget(kvn_wptr<kvn_widget> widget) : widget_(std::move(widget)) {}

    bool isvalid() const { return static_cast<bool>(widget_); }
    float getValue() const;
    // Through the widget's own setValue (clamped there, NaN reported).
    void setValue(float value);
    // Starts the widget's value fade at the engine time now.
    void animate(double start, double target, double duration, double delta, std::int32_t kind);
    std::string getStringValue() const;
    void setStringValue(const std::string& text);

private:
    kvn_wptr<kvn_widget> widget_;
};

// Registers the class's prototype (scripts get objects from kvn.widget).
void register_duk_proxy_widget(duk_context* ctx);
