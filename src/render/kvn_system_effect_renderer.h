// kvn_system_effect_renderer: the first effect renderer of the master
// output. It serves the media kinds' conversion passes, system effects
// loaded by name from their effect packs (<name>.fxpack in the effects
// folder beside the program): "sys_FFMpegBGRA", "sys_FFMpegBGRASlowMotion",
// "sys_yuv420bgra" and "sys_yuv420bgra_slomo" for movies, "0-No-Effect" and
// "sys_SlowMotion" for frames stored bottom row first (picture folders and
// the other kinds that keep the base's shader names). Every other name answers
// not_applied (logged once per name); effects the user chooses come with
// the effect manager, which lists them. A pack is loaded at its first use
// and again at each later use while it fails ("FX003: Shader cannot be
// loaded" each time).
//
// Each pass draws one quad into a one-frame texture of the pool (RGBA8)
// through its own framebuffer. The picture keeps the frame's row order:
// the frame's top row is the texture's first row.
//
// GUI thread only, with the program's GL context current; the texture
// pool (with its shared textures) must exist.
#pragma once
#include <GL/glew.h>

#include <map>
#include <memory>
#include <set>
#include <utility>

#include <wx/string.h>

#include "clips/kvn_effect_renderer.h"
#include "render/kvn_system_effect.h"

class FramebufferObject;
class kvn_render_size_source;

class kvn_system_effect_renderer : public kvn_effect_renderer {
public:
    // effects_folder: where the packs are, with a separator at its end;
    // sizes gives the render size and must outlive the renderer.
    kvn_system_effect_renderer(wxString effects_folder, kvn_render_size_source& sizes);
    ~kvn_system_effect_renderer() override;
    kvn_system_effect_renderer(const kvn_system_effect_renderer&) = delete;
    kvn_system_effect_renderer& operator=(const kvn_system_effect_renderer&) = delete;

    // The folder beside the program: working_dir_path("effects/").
    static wxString default_effects_folder();

    int renderWithFx(kvn_cached_media* media, unsigned input_texture, const wxString& name,
                     const kvn_wptr<kvn_widget>& owner, double width, double height) override;
    bool has_multiple_passes(const wxString& name) override;
    // System effects have no parameters: always 0 and empty.
    int get_parameter_count(const wxString& /*name*/) override { return 0; }
    kvn_wptr<kvn_widget> get_parameter_widgets(const wxString& name, const kvn_wptr<kvn_widget>& owner,
                                               int index) override;
    kvn_wptr<kvn_widget> get_colour_widget(const wxString& /*name*/, const kvn_wptr<kvn_widget>& /*owner*/,
                                           int /*index*/) override {
        return {};
    }
    // System effects keep nothing per owner: nothing to forget.
    void detach_owner(const kvn_wptr<kvn_widget>& owner) override;
    void drop_owner_parameters(const kvn_wptr<kvn_widget>& owner) override;
    // Empty: system effects are not listed.
    std::shared_ptr<wxArrayString> get_effect_names() const override { return effect_names; }

    static bool serves(const wxString& name);

private:
    // The loaded effect, or null (logged).
    kvn_system_effect* ensure_effect(const wxString& name);
    // The output size: the render size for the master output; else the
    // given one truncated, and for a size below one pixel the render size
    // (from the size source), else the media's, else the input texture's.
    // (0, 0) when none is known.
    std::pair<int, int> output_size(kvn_cached_media* media, GLuint input_texture, bool master_output, double width,
                                    double height);
    // A preload clip that is not activated renders at the reduced size of
    // the render size (of size while the render size is unknown).
    static bool is_resting_preload(const kvn_wptr<kvn_widget>& owner);
    std::pair<int, int> resting_size(std::pair<int, int> size);
    int draw_pass(kvn_system_effect& effect, kvn_cached_media* media, GLuint input_texture, kvn_clip* clip,
                  std::pair<int, int> size);

    wxString folder;
    std::map<wxString, std::unique_ptr<kvn_system_effect>> effects;
    std::shared_ptr<wxArrayString> effect_names = std::make_shared<wxArrayString>();
    std::unique_ptr<FramebufferObject> framebuffer;
    kvn_render_size_source& sizes;
};
