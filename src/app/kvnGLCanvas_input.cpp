// Keyboard and mouse input of the main canvas.
#include "app/kvnGLCanvas.h"

void kvnGLCanvas::OnKeyDown(wxKeyEvent& event) { event.Skip(); }

void kvnGLCanvas::OnKeyUp(wxKeyEvent& event) { event.Skip(); }

void kvnGLCanvas::OnChar(wxKeyEvent& event) { event.Skip(); }
