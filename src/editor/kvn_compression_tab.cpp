/*
 * Forwards the tab's drawing and its visibility test to the progress widget.
 */
#include "editor/kvn_compression_tab.h"

#include "editor/kvn_compressionprogress.h"

void kvn_compression_tab::draw_tab(const kvn_rect& /*imgui_rect*/) { progress_.draw(); }

bool kvn_compression_tab::has_content() const { return progress_.row_count() > 0; }
