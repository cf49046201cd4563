// kvn_widget3D_camera: the video projector of a 3D projection element, the
// camera through which the element's output is thrown onto its scene. It is
// a position (the eye handle), a point it looks at (the target handle), an
// up direction (the eye handle's rotation, its second column), a vertical
// field of view and an aspect ratio.
//
// In the element's 3D preview it shows as a red frustum; a double click on
// the frustum shows or hides its two translation handles together with its
// panel, a right-button release opens the panel. It gives the element the
// projection and view matrices to render with, and it can be calibrated
// from model vertices whose place in the real projection the user gave
// (kvn_projector_calibration).
//
// Stored as the element "Filebased3DCamera" (attributes "FOV" and "aspect",
// then the eye's and the target's "ObjectHandle3D").
//
// GUI thread only, with the program's GL context current for the drawing;
// the panels need an ImGui frame.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <wx/event.h>
#include <wx/string.h>

#include "foundation/math/kvn_mat4.h"
#include "foundation/math/kvn_vec3f.h"
#include "keystone/3d/kvn_3D_selectable_group.h"
#include "keystone/3d/kvn_3D_selectable_object.h"
#include "keystone/elements/t_selected_vertex.h"

class TiXmlElement;
class TiXmlNode;
class kvn_config;
class kvn_modal_dialogs;
class kvn_widget3D_translation_handle;
class kvn_3D_selectable_group_member_obj;

class kvn_widget3D_camera : public kvn_3D_selectable_group, public kvn_3D_selectable_object {
public:
    using t_selection = std::map<std::int32_t, t_selected_vertex>;

    // The output rectangle a calibration maps the image places into; width
    // and height are the element's render resolution.
    struct t_output_rect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    static constexpr float default_fov = 30.0f;
    static constexpr float default_aspect = 16.0f / 9.0f;

    // Eye (0.5, 1, 10), target (0.5, 0.5, 5), both stored as the handles'
    // defaults; fov 30, aspect 16/9; handles and panel hidden.
    kvn_widget3D_camera();
    ~kvn_widget3D_camera() override;

    // Group: the shown handles' parts, then the frustum alone, each in its
    // own pick colour.
    void render_picking() override;
    // The translated "Video Projector".
    wxString get_label() const override;
    // A double click of any button shows or hides the handles and the panel
    // together (and marks the change); a right-button release opens the
    // panel; a left-button release turns the handles' axes to the
    // projector's. Never consumed.
    t_eventreceiver_event_result handle_event(wxMouseEvent event) override;

    // The frustum and, while shown, the handles.
    void draw() override { draw_frustum(); }
    // Appends "Filebased3DCamera" as the last child of parent.
    void save(TiXmlNode& parent) const override;
    // Reads a "Filebased3DCamera" element: the first "ObjectHandle3D" child
    // goes to the eye, the next "ObjectHandle3D" sibling to the target; a
    // missing "FOV" or "aspect" keeps its value. A failure is reported
    // (LS002) and keeps what was read before it; nothing is thrown.
    void load(const TiXmlElement& element) override;
    // The cursor came onto / left the frustum: the camera takes / gives up
    // the mouse.
    void on_pick_enter() override;
    void on_pick_leave() override;
    // The translated "Camera", "##" and the object's unique name: the
    // panel window's ImGui title and id.
    std::string get_name() const override;

    // Drawing in the preview with its modelview current.
    void draw_frustum();
    // The frustum alone, without the handles.
    void draw_frustum_shape();
    // draw() and, while the panel is open, the camera's ImGui window.
    void draw_in_scene();
    // The panel's contents (position fields, FOV, aspect, "Show handles",
    // "Reset Camera"); the 3D element's geometry panel shows it too.
    void draw_camera_panel();

    // The projection (near 0.1, far 500) and view matrices the element
    // renders the projector's view with, column-major.
    void compute_view_matrix(kvn_mat4& projection, kvn_mat4& view) const;

    // Whether the camera changed since the last call: asks its own mark,
    // then the eye handle's, then the target handle's, stopping at the first
    // that answers true (a handle not asked keeps its mark). Clears the
    // camera's own mark.
    bool take_changed();

    // Calibrates the projector from the positioned vertices of selection
    // (scene positions, image places in fractions of the output with y up).
    // Not automatic and fewer than four positioned: shows the "Not enough
    // vertices selected" box through dialogs (its place kept in config) and
    // changes nothing. A refusal
    // of the solver is reported (M018) and changes nothing. On success sets
    // eye, target, up, fov and aspect (eye and target as the handles'
    // defaults) and marks the change. Returns whether it calibrated.
    bool calibrate_2D3D_openCV(const t_selection& selection, const t_output_rect& output, bool automatic,
                               kvn_modal_dialogs& dialogs, kvn_config& config);
    static int count_positioned(const t_selection& selection);
    // More than three positioned entries.
    static bool has_enough_positioned(const t_selection& selection);

    // The handle's position and, for eye and target, its new default.
    void set_eye(const vec3f& position);
    void set_target(const vec3f& position);
    // The eye handle's rotation with its second column replaced by up.
    void set_up(const vec3f& up);
    vec3f get_eye() const;
    vec3f get_target() const;
    vec3f get_up() const;

    // The handles' defaults, fov 30 and aspect 16/9 (or the values the
    // camera was made with), handle pivots (0, 0, 0.3) and their rings: the
    // eye's z ring only, none for the target. Also "Reset Camera".
    void reset();

    float get_fov() const { return fov; }
    float get_aspect() const { return aspect; }
    // Each also marks the change.
    void set_fov(float value);
    void set_aspect(float value);
    void set_changed() { changed = true; }

    bool is_show_handles() const { return show_handles; }
    bool is_panel_open() const { return panel_open; }
    // As a double click does.
    void toggle_handles();
    void open_panel() { panel_open = true; }
    // Gives both handles the projector's axes as their rotation.
    void align_handles();

    kvn_widget3D_translation_handle& get_eye_handle() { return *eye_handle; }
    kvn_widget3D_translation_handle& get_target_handle() { return *target_handle; }

private:
    kvn_mat4 view_matrix() const;
    void draw_handles();
    void load_attributes(const TiXmlElement& element);

    float fov = default_fov;
    float fov_reset = default_fov;
    float aspect = default_aspect;
    float aspect_reset = default_aspect;
    std::unique_ptr<kvn_widget3D_translation_handle> eye_handle;
    std::unique_ptr<kvn_widget3D_translation_handle> target_handle;
    std::array<std::unique_ptr<kvn_3D_selectable_group_member_obj>, 2> spare_markers;
    bool show_handles = false;
    bool panel_open = false;
    bool changed = false;
};
