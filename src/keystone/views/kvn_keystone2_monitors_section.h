// kvn_keystone2_monitors_section: the body of the keystone side panel's
// "Monitors and Output" section, above the element list: the tree node
// "Create/Load/Save" with the window set-up commands and the editor's
// layout flags, the tree node "Editor Settings" choosing which proxy kinds
// the mapping view shows, and the proxy rebuild ("Rescan", or while the
// list holds no monitor proxy). It leaves the editor types set holding the
// chosen proxy kinds and puts the monitor proxies among the output types
// (their test windows count down there). The side panel then lists the
// elements of the editor types.
//
// The side panel owns it (the kind choices live as long as the panel).
// GUI thread, inside an ImGui frame.
#pragma once
#include <array>
#include <cstdint>

class kvn_keystone2;

class kvn_keystone2_monitors_section {
public:
    // The editor outlives the section.
    explicit kvn_keystone2_monitors_section(kvn_keystone2& editor);

    // Draws steps above the element list; call while the header is open.
    void draw();

    // Shown in the mapping view: monitor proxies, output-window proxies.
    std::array<bool, 2> kinds_shown{true, true};

private:
    void draw_setup_commands();
    // True when "Rescan" was pressed.
    bool draw_editor_settings();

    kvn_keystone2& editor_;
};
