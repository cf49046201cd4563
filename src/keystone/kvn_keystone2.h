// kvn_keystone2: the keystone mapping editor. Of it, so far, what the
// output windows and the window set-up call: the rebuild of its output
// proxy elements, which has no elements to rebuild yet, and the render size
// the set-up gave; and the display targets its output-window proxies will
// set display modes on.
//
// The composition makes it before the output windows, hands it to them as
// their output proxies and attaches the output windows as its display
// targets.
//
// GUI thread only.
#pragma once
#include "keystone/kvn_output_display_modes.h"
#include "keystone/kvn_output_proxies.h"

class kvn_keystone2 : public kvn_output_proxies {
public:
    kvn_keystone2() = default;
    kvn_keystone2(const kvn_keystone2&) = delete;
    kvn_keystone2& operator=(const kvn_keystone2&) = delete;

    // The output windows; they outlive the editor's use of them (the
    // composition detaches them, null, before they go).
    void attach_display_targets(kvn_output_display_targets* targets) { display_targets_ = targets; }
    // The attached targets, or null.
    kvn_output_display_targets* display_targets() const { return display_targets_; }

    void rebuild_output_proxies() override;
    void set_setup_render_size(const kvn_render_size_value& size) override { setup_render_size_ = size; }
    // 0 x 0 until a window set-up has been applied.
    kvn_render_size_value setup_render_size() const { return setup_render_size_; }

private:
    kvn_output_display_targets* display_targets_ = nullptr;
    kvn_render_size_value setup_render_size_;
};
