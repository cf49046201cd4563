// kvn_keystone_output_link: the keystone editor's output proxies as the
// output windows and the window set-up reach them. The composition makes it
// before the output windows (which keep it as their kvn_output_proxies) and
// attaches the output windows as its display targets; the keystone wiring
// attaches the editor while it exists, to which rebuilds are forwarded.
// The render size the set-up applied last is kept here for the editor's
// output-window proxies.
//
// GUI thread only.
#pragma once
#include "keystone/outputs/kvn_output_display_modes.h"
#include "keystone/outputs/kvn_output_proxies.h"

class kvn_keystone2;

class kvn_keystone_output_link : public kvn_output_proxies {
public:
    kvn_keystone_output_link() = default;
    kvn_keystone_output_link(const kvn_keystone_output_link&) = delete;
    kvn_keystone_output_link& operator=(const kvn_keystone_output_link&) = delete;

    // The output windows; they outlive their use here (the composition
    // detaches them, null, before they go).
    void attach_display_targets(kvn_output_display_targets* targets) { display_targets_ = targets; }
    // The attached targets, or null.
    kvn_output_display_targets* display_targets() const { return display_targets_; }
    // The editor, or null while none exists (the wiring detaches it before
    // it goes).
    void attach_editor(kvn_keystone2* editor) { editor_ = editor; }
    kvn_keystone2* editor() const { return editor_; }

    // Forwarded to the editor; nothing without one.
    void rebuild_output_proxies() override;
    void set_setup_render_size(const kvn_render_size_value& size) override { setup_render_size_ = size; }
    // 0 x 0 until a window set-up has been applied.
    kvn_render_size_value setup_render_size() const { return setup_render_size_; }

private:
    kvn_output_display_targets* display_targets_ = nullptr;
    kvn_keystone2* editor_ = nullptr;
    kvn_render_size_value setup_render_size_;
};
