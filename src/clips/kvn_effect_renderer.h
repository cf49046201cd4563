// kvn_effect_renderer: what clips, layers and previews ask of the effect
// renderer of the master output: one pass of a named effect that turns a
// media frame or an input texture into a new texture, and the per-owner
// bookkeeping of the effects' parameters. The program makes its renderer
// once its GL context exists; clips reach it through their services
// (kvn_clip_services::effect_renderer), which answer null until then (and
// in tests that give none), and callers draw nothing.
//
// Owners are the widgets on whose behalf an effect renders (a clip, a
// preload clip, the master output); the renderer reads a clip owner's
// current frame (kvn_clip::get_current_frame) itself.
//
// Who calls: the GUI thread, with the program's GL context current.
#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

#include <map>
#include <memory>
#include <string>

#include "foundation/refs/kvn_wptr.h"

class kvn_cached_media;
class kvn_widget;

class kvn_effect_renderer {
public:
    // The answer of renderWithFx for an effect that is missing or not ready.
    static constexpr int not_applied = -33;

    // True for renderWithFx's answers that carry no picture (-33 or 0): the
    // caller keeps the texture it had before the pass.
    static bool is_applied(int texture) { return texture != not_applied && texture != 0; }

    virtual ~kvn_effect_renderer() = default;

    // One pass of the effect name into a texture of width x height pixels
    // (a 0 size: the render size; the master output always renders at the
    // render size). With a media the effect reads the media
    // frame at the owner clip's current frame, else the input texture (0:
    // none). Answers the GL texture that holds the result, a one-frame
    // texture of the pool (it returns to the pool at the media cache's next
    // per-frame update); not_applied when the effect is missing or does not
    // load; the pool's transparent texture when the pass cannot bind (no
    // media and no input texture, no owner, or a media frame not ready), so
    // the owner shows nothing for that pass. Leaves the framebuffer binding
    // as it found it; the viewport is the output's size afterwards.
    virtual int renderWithFx(kvn_cached_media* media, unsigned input_texture, const wxString& name,
                             const kvn_wptr<kvn_widget>& owner, double width, double height) = 0;
    // True when the effect is ready and reads more than one frame per pass.
    virtual bool has_multiple_passes(const wxString& name) = 0;
    // The number of parameters of the effect; 0 when the effect is missing.
    virtual int get_parameter_count(const wxString& name) = 0;
    // The owner's widget of parameter index of the effect; empty when the
    // effect is missing or has no such parameter.
    virtual kvn_wptr<kvn_widget> get_parameter_widgets(const wxString& name, const kvn_wptr<kvn_widget>& owner,
                                                       int index) = 0;
    // The owner's colour picker number index of the effect (counting
    // colour pickers only); empty when the effect is missing or has no
    // such picker. Remote addresses ".../effect/N/color/index/..." name
    // its child sliders.
    virtual kvn_wptr<kvn_widget> get_colour_widget(const wxString& name, const kvn_wptr<kvn_widget>& owner,
                                                   int index) = 0;
    // Adds the owner's parameter values of the effect below prefix:
    // prefix + "/param/<n>" (n from 1) = slider n's normalised value; a
    // colour picker adds its sliders below its key ("/red", "/green", ...).
    // Nothing when the effect is missing. This default reads each
    // parameter widget's own value.
    virtual void collect_parameter_values(const wxString& prefix, std::map<std::string, float>& values,
                                          const wxString& name, const kvn_wptr<kvn_widget>& owner);
    // A clip changed its media: every effect forgets the textures it keeps
    // for the owner.
    virtual void detach_owner(const kvn_wptr<kvn_widget>& owner) = 0;
    // An owner dies: every effect forgets its textures and deletes the
    // parameter widgets it made for it.
    virtual void drop_owner_parameters(const kvn_wptr<kvn_widget>& owner) = 0;
    // The effects the user may choose, sorted; system effects ("sys_...")
    // and transitions are not listed. Slot combos show the list itself (a
    // kvn_combo choice list), so they follow its changes.
    virtual std::shared_ptr<wxArrayString> get_effect_names() const = 0;
};
