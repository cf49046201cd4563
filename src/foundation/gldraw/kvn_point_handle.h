// The handle that editors draw at a control point, at the origin of the
// current model-view matrix: a 5-pixel point in the current colour with a
// 3-pixel black point on it, and a circle of the given radius through
// vertex_count vertices, 3 pixels wide, in the current colour. Leaves the
// current colour as it was, the point size at 3 and the line width at 1.
// GUI thread only, with the program's GL context current; the client
// vertex array must be enabled.
#pragma once

void draw_point_handle(float radius, int vertex_count);
