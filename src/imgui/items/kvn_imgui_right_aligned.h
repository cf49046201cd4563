// Placement of the next item at the right edge of the current line. GUI
// thread, inside an ImGui window.
#pragma once

// Continues the current line; when the space left is wider than width, the
// next item of that width ends at the content region's right edge, else it
// follows the previous item with the default spacing.
void imgui_same_line_right_aligned(float width);
