// GPU picking: objects are drawn with a program that paints each one in a
// colour encoding its id, and the id under a framebuffer position is read
// back. The program and a one-pixel reader are shared by all instances:
// the first instance creates them (loading the program files
// "shaders/general/general_object_select.vert" and ".frag" from the working
// folder), the last one deletes them.
//
// Use: bind(), then set_id(id) before drawing each object (ids 1 to
// 16777215) onto a black background; read_id(x, y) gives the id, or
// no_object (-33) for the background.
// GUI thread only, with the program's GL context current.
#pragma once
#include "foundation/system/kvn_instancecounted.h"
#include "foundation/system/kvn_no_index.h"

class kvn_object_selection_render_helper : public kvn_instancecounted<kvn_object_selection_render_helper> {
public:
    static constexpr int no_object = kvn_no_index;

    kvn_object_selection_render_helper();
    ~kvn_object_selection_render_helper();
    kvn_object_selection_render_helper(const kvn_object_selection_render_helper&) = delete;
    kvn_object_selection_render_helper& operator=(const kvn_object_selection_render_helper&) = delete;

    void bind();                // binds the picking program
    void set_id(int id);        // "picking_color" = (id bytes red, green, blue) / 255, alpha 1
    int read_id(int x, int y);  // unbinds the program and reads the pixel at (x, y)
};
