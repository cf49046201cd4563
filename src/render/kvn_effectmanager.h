// kvn_effectmanager: the program's one owner of all effects. It finds the
// effect packs in the effects folder (every file below it, subfolders
// included, hidden files skipped, whose extension is exactly "fxpack" or
// "zip" and whose name does not begin with "_"), loads each (kvn_fxpack)
// and keeps the lists the user interface offers: effect_names (sorted by
// lower-case form) and transition_names ("transition_..."); system effects
// ("sys_...") are usable by name but listed nowhere. A pack's name is its
// file name without folder and extension; a later pack of the same name
// takes the name, both stay owned.
//
// It renders a texture through a named effect for an owner (a clip, a
// preload clip or the master output) and forwards the per-owner parameter
// operations to the effect. A missing effect logs "FX002: Shader does not
// exist <name>", a pack that does not load "FX003: Shader cannot be loaded
// <name>"; each failure is retried and logged at most once a second
// (callers ask every frame). The pictures of the packs are unpacked into a
// private temporary folder that lives as long as the manager.
//
// GUI thread only, with the program's GL context current; the texture pool
// (with its shared textures) must exist.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "clips/kvn_effect_library.h"
#include "clips/kvn_effect_renderer.h"
#include "render/kvn_effect_failure_throttle.h"

class FramebufferObject;
class kvn_effect_environment;
class kvn_fxpack;
class kvn_config;
class kvn_modal_dialogs;
class kvn_private_temp_folder;

class kvn_effectmanager : public kvn_effect_renderer, public kvn_effect_library {
public:
    using clock_function = std::function<kvn_effect_failure_throttle::clock::time_point()>;

    // effects_folder: where the packs are, with a separator at its end;
    // environment: the render size and the master output's pictures, for
    // the manager and its effects; dialogs: where the replacement question
    // is asked; config: the settings store. All four must outlive the
    // manager. clock: the time the
    // failure throttle reads (the steady clock when empty). Scans at once.
    kvn_effectmanager(wxString effects_folder, kvn_effect_environment& environment, kvn_modal_dialogs& dialogs,
                      kvn_config& config, clock_function clock = {});
    ~kvn_effectmanager() override;
    kvn_effectmanager(const kvn_effectmanager&) = delete;
    kvn_effectmanager& operator=(const kvn_effectmanager&) = delete;

    // The folder beside the program: working_dir_path("effects/").
    static wxString default_effects_folder();

    // Forgets every effect (their widgets and accumulation textures go)
    // and loads the folder's packs again.
    void rescan_effects();
    // Every file below the effects folder, hidden ones excluded.
    wxArrayString list_effect_files() const;
    // Registers and owns the effect under name.
    void add_effect(const wxString& name, std::unique_ptr<kvn_fxpack> effect);
    void clear_effects();
    // The effect of the name; null when none is registered.
    kvn_fxpack* find_effect(const wxString& name) const;
    // True when the effect is registered and loaded (loading it when
    // needed); else FX002 or FX003 is logged (once a second per name).
    bool ensure_effect(const wxString& name) override;
    // Asks the user for another effect in place of a missing one; false
    // (name unchanged) on cancel, and at once while message boxes are off.
    bool ask_replacement(wxString& name) override;

    int renderWithFx(kvn_cached_media* media, unsigned input_texture, const wxString& name,
                     const kvn_wptr<kvn_widget>& owner, double width, double height) override;
    // The size of a pass of an effect without accumulation buffers: the
    // render size for the master output and for a 0 size; a resting
    // preload clip's size halved until its width is at most 512; a clip's
    // size truncated. width and height become the render size when either
    // is 0.
    std::pair<std::int32_t, std::int32_t> compute_output_size(const kvn_wptr<kvn_widget>& owner, double& width,
                                                              double& height);
    bool has_multiple_passes(const wxString& name) override;
    int get_parameter_count(const wxString& name) override;
    kvn_wptr<kvn_widget> get_parameter_widgets(const wxString& name, const kvn_wptr<kvn_widget>& owner,
                                               int index) override;
    kvn_wptr<kvn_widget> get_colour_widget(const wxString& name, const kvn_wptr<kvn_widget>& owner, int index) override;
    void store_parameters_xml(const wxString& name, const kvn_wptr<kvn_widget>& owner, TiXmlElement& fx) override;
    void load_parameters_xml(const wxString& name, int position, const kvn_wptr<kvn_widget>& owner,
                             const TiXmlElement& parameter, std::int32_t load_mode) override;
    void collect_parameter_values(const wxString& prefix, std::map<std::string, float>& values, const wxString& name,
                                  const kvn_wptr<kvn_widget>& owner) override;
    void draw_parameter_widgets(const wxString& name, const kvn_wptr<kvn_widget>& owner);
    // The heights of the owner's parameter widgets, with gap between each
    // two neighbours.
    float get_parameter_widgets_height(const wxString& name, const kvn_wptr<kvn_widget>& owner, float gap);
    // The name of the owned effect at index in scan order; empty past the
    // end.
    wxString get_effect_name(int index) const;
    void drop_owner_parameters(const kvn_wptr<kvn_widget>& owner) override;
    void detach_owner(const kvn_wptr<kvn_widget>& owner) override;

    std::shared_ptr<wxArrayString> get_effect_names() const override { return effect_names; }
    const wxArrayString& get_transition_names() const { return transition_names; }
    // The folder the packs' pictures are unpacked into.
    const wxString& get_texture_folder() const { return texture_folder; }
    // The folder of the packs, with a separator at its end.
    const wxString& get_effects_folder() const { return effects_folder; }

private:
    void sort_effect_names();
    // The loaded effect of the name; null (logged) when there is none.
    kvn_fxpack* ready_effect(const wxString& name);
    std::pair<std::int32_t, std::int32_t> pass_size(kvn_fxpack& effect, kvn_cached_media* media, unsigned input_texture,
                                                    const kvn_wptr<kvn_widget>& owner, double& width, double& height);
    int draw_pass(kvn_fxpack& effect, kvn_cached_media* media, unsigned input_texture,
                  const kvn_wptr<kvn_widget>& owner, std::pair<std::int32_t, std::int32_t> size, double width,
                  double height);
    void draw_geometry(kvn_fxpack& effect, kvn_cached_media* media) const;

    std::shared_ptr<wxArrayString> effect_names = std::make_shared<wxArrayString>();
    wxArrayString transition_names;
    std::vector<std::unique_ptr<kvn_fxpack>> effects;
    std::map<wxString, kvn_fxpack*> effect_index;
    wxString effects_folder;
    std::unique_ptr<FramebufferObject> framebuffer;
    std::unique_ptr<kvn_private_temp_folder> private_textures;
    wxString texture_folder;
    kvn_effect_environment& environment;
    kvn_modal_dialogs& dialogs;
    kvn_config& config;
    clock_function clock;
    kvn_effect_failure_throttle throttle;
};
