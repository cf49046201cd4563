/*
 * Keeps the effect packs of one folder and hands the per-owner parameter work to them. A scan
 * fills an owning list, a map from name to pack and the name lists for the user, and clear_effects
 * empties them together. The parameter calls and renderWithFx go through ready_effect, which looks
 * a pack up, loads it if needed and limits how often a failure is retried. Pointers to packs stay
 * valid until the next clear or rescan. The size functions choose the target that renderWithFx
 * draws into.
 */
#include "render/kvn_effectmanager.h"

#include <wx/choicdlg.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <cmath>

#include "clips/layers/kvn_layer_matrix.h"
#include "clips/layers/kvn_layer_preload.h"
#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/files/kvn_app_folders.h"
#include "foundation/files/kvn_private_temp_folder.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/report/kvn_report.h"
#include "media/cache/kvn_cached_media.h"
#include "media/textures/kvn_texture_pool.h"
#include "render/kvn_effect_environment.h"
#include "render/kvn_fxpack.h"
#include "widgets/kvn_widget.h"
#include "widgets/kvn_widget_kind.h"

namespace {

constexpr int effectmanager_master_output_kind = 8;

// The tolerance takes a rounding residue as 0. A size such as 0.5 is not zero here; it truncates
// to 0 later, and pass_size then falls back to the picture's size.
bool effectmanager_is_zero(double value) { return std::fabs(value) < 1e-9; }

// Two names in the order of their lower-case forms, code unit by code unit.
bool effectmanager_lower_before(const wxString& a, const wxString& b) {
    // Names that differ only in case, such as Glow and glow, count as equal, so neither comes
    // before the other.
    const wxString lower_a = a.Lower();
    const wxString lower_b = b.Lower();
    return std::lexicographical_compare(lower_a.begin(), lower_a.end(), lower_b.begin(), lower_b.end());
}

}  // namespace

// The members are built in the order the header declares them, so private_textures exists when
// texture_folder takes its path. An empty clock_ is replaced by the throttle's own clock, so clock
// can be called without a test.
kvn_effectmanager::kvn_effectmanager(wxString folder, kvn_effect_environment& environment_, kvn_modal_dialogs& dialogs_,
                                     kvn_config& config_, clock_function clock_)
    : effects_folder(std::move(folder)),
      framebuffer(std::make_unique<FramebufferObject>()),
      private_textures(std::make_unique<kvn_private_temp_folder>("kvn_effects_")),
      texture_folder(wxString(private_textures->path().c_str(), *wxConvFileName) + "/"),
      environment(environment_),
      dialogs(dialogs_),
      config(config_),
      clock(clock_ ? std::move(clock_) : clock_function([] { return kvn_effect_failure_throttle::clock::now(); })) {
    rescan_effects();
}

// Without this call the packs would outlive the framebuffer and the temporary folder, because
// effects is declared before them and members are destroyed in reverse order.
kvn_effectmanager::~kvn_effectmanager() { clear_effects(); }

wxString kvn_effectmanager::default_effects_folder() { return working_dir_path("effects/"); }

void kvn_effectmanager::rescan_effects() {
    clear_effects();
    const wxArrayString files = list_effect_files();
    for (const wxString& path : files) {
        const wxFileName file(path);
        const wxString name = file.GetName();
        if (name.StartsWith("_")) continue;
        if (file.GetExt() != "fxpack" && file.GetExt() != "zip") continue;
        auto pack = std::make_unique<kvn_fxpack>(name, texture_folder, &environment);
        // The reference is taken before the move. It stays good because moving the unique_ptr
        // leaves the pack itself where it is.
        kvn_fxpack& added = *pack;
        add_effect(name, std::move(pack));
        added.set_file(path);
    }
}

wxArrayString kvn_effectmanager::list_effect_files() const {
    wxArrayString files;
    if (!wxDirExists(effects_folder)) return files;
    wxDir::GetAllFiles(effects_folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS);
    return files;
}

// Two packs named glow from different subfolders leave two entries in effects and two in
// effect_names, while effect_index leads to the second.
void kvn_effectmanager::add_effect(const wxString& name, std::unique_ptr<kvn_fxpack> effect) {
    effect_index[name] = effect.get();
    effects.push_back(std::move(effect));
    if (name.StartsWith("sys_")) return;
    if (name.StartsWith("transition_")) {
        transition_names.Add(name);
        return;
    }
    effect_names->Add(name);
    // Sorting after each addition keeps the shared list in order for callers that add a single
    // effect too.
    sort_effect_names();
}

void kvn_effectmanager::sort_effect_names() {
    std::stable_sort(effect_names->begin(), effect_names->end(), effectmanager_lower_before);
}

void kvn_effectmanager::clear_effects() {
    // The list object stays: choice lists hold it.
    effect_names->Clear();
    transition_names.Clear();
    // The index goes before the packs, so no name leads to a pack that is being destroyed.
    effect_index.clear();
    throttle.clear();
    while (!effects.empty()) effects.pop_back();
}

kvn_fxpack* kvn_effectmanager::find_effect(const wxString& name) const {
    const auto found = effect_index.find(name);
    return found == effect_index.end() ? nullptr : found->second;
}

bool kvn_effectmanager::ensure_effect(const wxString& name) { return ready_effect(name) != nullptr; }

// A loaded pack returns before the throttle is asked, so the limit never delays a working effect.
// If a failing pack is asked for 60 times in a second, about one call tries to load it and logs,
// and the others return null at once.
kvn_fxpack* kvn_effectmanager::ready_effect(const wxString& name) {
    kvn_fxpack* effect = find_effect(name);
    if (!effect) {
        // The code is part of the throttle key, so a missing effect and a failed load of the same
        // name are timed separately.
        if (throttle.due("FX002 " + name, clock())) KVN_INFO("FX002: Shader does not exist " + name);
        return nullptr;
    }
    if (effect->is_loaded()) return effect;
    // A pack that failed is read and reported again at most once a second.
    if (!throttle.due("FX003 " + name, clock())) return nullptr;
    if (effect->load()) return effect;
    KVN_INFO("FX003: Shader cannot be loaded " + name);
    return nullptr;
}

bool kvn_effectmanager::ask_replacement(wxString& name) {
    if (!config.get(kvn_settings::stability_open_error_message_boxes)) return false;
    wxArrayString choices;
    // The choices come from effects and not from effect_names, so system effects and transitions
    // are offered as well, in scan order.
    for (const std::unique_ptr<kvn_fxpack>& effect : effects) choices.Add(effect->get_effect_name());
    const wxString message =
        wxGetTranslation("Shader ") + name + wxGetTranslation(" does not exist. Select replacement or cancel to keep.");
    wxSingleChoiceDialog dialog(nullptr, message, wxGetTranslation("Select shader replacement"), choices, nullptr,
                                wxCHOICEDLG_STYLE | wxCENTRE);
    dialog.SetSize(200, 150);
    dialog.Centre();
    if (!choices.empty()) dialog.SetSelection(0);
    if (dialogs.show_modal_dialog(dialog) != wxID_OK) return false;
    const int picked = dialog.GetSelection();
    if (picked < 0 || static_cast<std::size_t>(picked) >= choices.size()) return false;
    name = choices[static_cast<std::size_t>(picked)];
    return true;
}

// owner must be set, since its type is read without a test. If either side is 0 both are replaced:
// 0 by 720 at a render size of 1920 by 1080 becomes 1920 by 1080, in the caller's variables too.
std::pair<std::int32_t, std::int32_t> kvn_effectmanager::compute_output_size(const kvn_wptr<kvn_widget>& owner,
                                                                             double& width, double& height) {
    std::pair<std::int32_t, std::int32_t> result{0, 0};
    if (effectmanager_is_zero(width) || effectmanager_is_zero(height)) {
        result = environment.render_size();
        width = result.first;
        height = result.second;
    }
    const int kind = owner->get_type_id();
    if (kind == effectmanager_master_output_kind) return environment.render_size();
    if (kind == kvn_widget_kind::preload_clip) {
        const auto* preload = dynamic_cast<const kvn_layer_preload*>(owner.target());
        double w = width;
        double h = height;
        // An owner whose cast fails is treated as resting. A resting 1920 by 1080 clip goes to 960
        // by 540 and then 480 by 270; an activated one keeps its size.
        if (!preload || !preload->is_activated()) std::tie(w, h) = kvn_resting_preload_size(width, height);
        return {static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
    }
    if (kind == kvn_widget_kind::clip)
        return {static_cast<std::int32_t>(std::trunc(width)), static_cast<std::int32_t>(std::trunc(height))};
    // Other kinds of owner get the render size if a side was 0, and otherwise 0 by 0, which makes
    // pass_size take the picture's size.
    return result;
}

std::pair<std::int32_t, std::int32_t> kvn_effectmanager::pass_size(kvn_fxpack& effect, kvn_cached_media* media,
                                                                   unsigned input_texture,
                                                                   const kvn_wptr<kvn_widget>& owner, double& width,
                                                                   double& height) {
    if (effectmanager_is_zero(width) || effectmanager_is_zero(height)) {
        const std::pair<int, int> render = environment.render_size();
        width = render.first;
        height = render.second;
    }
    // With accumulation buffers the owner's kind is ignored, so a resting preload clip is drawn at
    // full size.
    std::pair<std::int32_t, std::int32_t> size =
        effect.has_accumulation_buffers()
            ? std::pair<std::int32_t, std::int32_t>{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)}
            : compute_output_size(owner, width, height);
    // The fallbacks below change only the returned size; width and height keep their values and
    // reach the uniforms as they are.
    if (size.first > 0 && size.second > 0) return size;
    // No size known (no render size yet): the picture's own.
    if (media) return {media->frame_width(), media->frame_height()};
    if (input_texture != 0) return pooled_texture_size(GL_TEXTURE_2D, input_texture);
    return {0, 0};
}

bool kvn_effectmanager::has_multiple_passes(const wxString& name) {
    const kvn_fxpack* effect = ready_effect(name);
    return effect && effect->get_frame_textures().size() > 1;
}

int kvn_effectmanager::get_parameter_count(const wxString& name) {
    const kvn_fxpack* effect = ready_effect(name);
    return effect ? static_cast<int>(effect->get_parameters().size()) : 0;
}

kvn_wptr<kvn_widget> kvn_effectmanager::get_parameter_widgets(const wxString& name, const kvn_wptr<kvn_widget>& owner,
                                                              int index) {
    kvn_fxpack* effect = ready_effect(name);
    if (!effect || !owner) return {};
    return effect->get_parameter_widget(owner, index);
}

kvn_wptr<kvn_widget> kvn_effectmanager::get_colour_widget(const wxString& name, const kvn_wptr<kvn_widget>& owner,
                                                          int index) {
    kvn_fxpack* effect = ready_effect(name);
    if (!effect || !owner) return {};
    return effect->get_colour_widget(owner, index);
}

void kvn_effectmanager::store_parameters_xml(const wxString& name, const kvn_wptr<kvn_widget>& owner,
                                             TiXmlElement& fx) {
    // The lookup runs before owner is tested, so a missing effect is logged even for an empty
    // owner.
    if (kvn_fxpack* effect = ready_effect(name); effect && owner) effect->store_parameters_xml(owner, fx);
}

void kvn_effectmanager::load_parameters_xml(const wxString& name, int position, const kvn_wptr<kvn_widget>& owner,
                                            const TiXmlElement& parameter, std::int32_t load_mode) {
    if (kvn_fxpack* effect = ready_effect(name); effect && owner)
        effect->load_parameter_xml(owner, position, parameter, load_mode);
}

void kvn_effectmanager::collect_parameter_values(const wxString& prefix, std::map<std::string, float>& values,
                                                 const wxString& name, const kvn_wptr<kvn_widget>& owner) {
    if (kvn_fxpack* effect = ready_effect(name); effect && owner)
        effect->collect_parameter_values(prefix.utf8_string(), values, owner);
}

void kvn_effectmanager::draw_parameter_widgets(const wxString& name, const kvn_wptr<kvn_widget>& owner) {
    if (kvn_fxpack* effect = ready_effect(name); effect && owner) effect->draw_parameter_widgets(owner);
}

float kvn_effectmanager::get_parameter_widgets_height(const wxString& name, const kvn_wptr<kvn_widget>& owner,
                                                      float gap) {
    kvn_fxpack* effect = ready_effect(name);
    if (!effect || !owner) return 0.0f;
    float height = 0.0f;
    const int count = static_cast<int>(effect->get_parameters().size());
    for (int i = 0; i < count; ++i) {
        const kvn_wptr<kvn_widget> widget = effect->get_parameter_widget(owner, i);
        if (!widget) continue;
        // The gap goes before each widget but the first: heights 20, 30 and 20 with a gap of 5
        // give 80.
        if (i > 0) height += gap;
        height += widget->get_height();
    }
    return height;
}

// The index also counts system effects, transitions and packs whose name a later one took, so it
// is not an index into effect_names.
wxString kvn_effectmanager::get_effect_name(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= effects.size()) return {};
    return effects[static_cast<std::size_t>(index)]->get_effect_name();
}

// Goes over the owned packs and not by name, so a pack hidden by a later one of the same name is
// reached too, without the loading that ready_effect does.
void kvn_effectmanager::drop_owner_parameters(const kvn_wptr<kvn_widget>& owner) {
    for (const std::unique_ptr<kvn_fxpack>& effect : effects) effect->drop_owner_parameters(owner);
}

void kvn_effectmanager::detach_owner(const kvn_wptr<kvn_widget>& owner) {
    for (const std::unique_ptr<kvn_fxpack>& effect : effects) effect->detach_owner(owner);
}
