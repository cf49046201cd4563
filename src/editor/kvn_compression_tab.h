// kvn_compression_tab: the Capture tab's content, the editor's compression
// progress rows. The tab shows while there are rows; the rows are drawn
// over the tab's 30 x 30 unit view.
//
// GUI thread only.
#pragma once
#include "editor/kvn_editor_tab_content.h"

class kvn_compressionprogress;

class kvn_compression_tab : public kvn_editor_tab_content {
public:
    // The progress widget outlives the tab content.
    explicit kvn_compression_tab(kvn_compressionprogress& progress) : progress_(progress) {}

    void draw_tab(const kvn_rect& imgui_rect) override;
    bool has_content() const override;

private:
    kvn_compressionprogress& progress_;
};
