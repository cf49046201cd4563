// The overlay text renderer with which widgets draw their labels. The main
// canvas registers the one renderer it creates when its OpenGL starts and
// clears the registration before destroying it.
//
// GUI thread only.
#pragma once

class gltext_renderer;

void set_label_text_renderer(gltext_renderer* renderer);
// Throws std::logic_error while none is registered.
gltext_renderer& label_text_renderer();
