// The overlay text renderer with which widgets draw their labels: the one
// in the application context (kvn_app_context.h). The main canvas installs
// the renderer it creates when its OpenGL starts and empties the slot
// before destroying it.
//
// GUI thread only.
#pragma once

class gltext_renderer;

// Throws std::logic_error while none is installed.
gltext_renderer& label_text_renderer();
