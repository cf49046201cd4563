// kvn_render: the master output renderer. Of it, so far, what the output
// windows use: binding one of its two output textures. The renderer that
// owns the textures installs how they are bound; until one is installed the
// binding unbinds the current texture unit's 2D texture, so nothing stale
// is shown.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <functional>

class kvn_render {
public:
    // Binds, as the 2D texture of the current texture unit, the final output
    // texture (true) or the second output texture (false), the mapped
    // output that the keystone editor draws each frame and that the output
    // windows show.
    static void bind_output_texture(bool final_output);

    // Replaces the binding; an empty function restores the default.
    using output_texture_binder = std::function<void(bool final_output)>;
    static void set_output_texture_binder(output_texture_binder binder);
};
