// Placeholder bodies of the element's mesh, overlay, drawing and content
// operations until their own sources land (kvn_keystone2element_mesh.cpp and
// kvn_keystone2element_draw.cpp); delete this file when they do. Nothing is
// drawn and the content is texture 0.
#include "keystone/kvn_keystone2element.h"

void kvn_keystone2element::draw_mesh() {}
void kvn_keystone2element::draw_grid_lines() {}
void kvn_keystone2element::draw_grid_fill() {}
void kvn_keystone2element::draw_border(bool) {}
void kvn_keystone2element::draw_curve(const std::vector<float>&, int) {}
void kvn_keystone2element::setup_evaluators(bool, bool) {}
void kvn_keystone2element::set_draw_colour() {}
void kvn_keystone2element::draw_output() {}
void kvn_keystone2element::draw_edit_overlay() {}
GLuint kvn_keystone2element::get_content_texture() { return 0; }
float kvn_keystone2element::get_content_opacity() { return 1.0f; }
void kvn_keystone2element::bind_content_texture() {}
void kvn_keystone2element::bind_output_texture() {}
void kvn_keystone2element::bind_preview_texture() {}
void kvn_keystone2element::before_draw_and_render() {}
void kvn_keystone2element::draw_in_editor() {}
void kvn_keystone2element::draw() {}
void kvn_keystone2element::handle_mouseevent(const t_widget_mouse_event& event) { kvn_pivot::handle_mouseevent(event); }
bool kvn_keystone2element::hit_test(int x, int y) const { return kvn_pivot::hit_test(x, y); }
