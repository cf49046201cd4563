#include "widgets/kvn_label_text_renderer.h"

#include <stdexcept>

namespace {

gltext_renderer* registered_renderer = nullptr;  // GUI thread only

}  // namespace

void set_label_text_renderer(gltext_renderer* renderer) { registered_renderer = renderer; }

gltext_renderer& label_text_renderer() {
    if (!registered_renderer) throw std::logic_error("widget labels: no overlay text renderer registered");
    return *registered_renderer;
}
