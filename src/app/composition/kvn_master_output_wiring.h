// The master output in the application: the engine slot "master output"
// (made after the track and layer managers when the main canvas's OpenGL
// starts; the widget registry deletes it with its other top-layer widgets
// at shut-down), its frame inside the main canvas's frame, the texture the
// output windows show.
//
// GUI thread only.
#pragma once

class kvn_engine_objects;
class kvnApp;
class kvn_render;

// Fills the slot of objects; the master output gets the render size of app
// (null: none).
void kvn_install_master_output_wiring(kvn_engine_objects& objects, const kvnApp* app = nullptr);
// Empties the slot (the master output must be destroyed first).
void kvn_uninstall_master_output_wiring(kvn_engine_objects& objects);

// The master output while it exists, else null.
kvn_render* engine_master_output();

// Binds, as the 2D texture of the current texture unit, the master
// output's final output texture (true) or its mapped output (false); 0
// without a master output.
void kvn_bind_master_output_texture(bool final_output);

// The master output's work of one frame (nothing without one): called by
// the main canvas after the layout pass, before the output windows draw.
void kvn_render_master_output_frame();
