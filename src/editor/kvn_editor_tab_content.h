// kvn_editor_tab_content: what the editor needs of the content of one of
// its tabs (the preload bank, the playlist, the Live Editor panels, the
// keystone editor, the set and the compression progress). Their owners
// implement it and hand the editor their content (kvn_editor::set_tab_content);
// a tab without content draws nothing.
//
// GUI thread only, inside the main canvas's frame pass.
#pragma once
#include "foundation/math/kvn_rect.h"

class kvn_editor_tab_content {
public:
    virtual ~kvn_editor_tab_content() = default;

    // Draws the tab's content. imgui_rect is the editor's rectangle in ImGui
    // screen pixels (y down). For the Keystone and Capture tabs the editor
    // has already set the model-view matrix to its 30 x 30 unit view; for
    // the Set tab it has placed and sized the next ImGui window.
    virtual void draw_tab(const kvn_rect& imgui_rect) = 0;
    // The tab's own activation step, after the editor's (the keystone
    // editor's, for instance). Default: nothing.
    virtual void on_tab_activated() {}
    // Every tab change ends exclusive delivery of the canvas's events to
    // the content (the keystone editor's key receiver, its 3D groups'
    // mouse delivery). Default: nothing.
    virtual void release_exclusive_delivery() {}
    // Whether the tab has anything to show; the Capture tab is hidden
    // while its content has no rows. Default: true.
    virtual bool has_content() const { return true; }
};
