/*
 * Runs the controls of one layer and turns their values into what drawing its clip needs: a bound
 * texture with wrap modes, a texture matrix and the preview shader's uniforms. The constructor
 * first makes sure the class-wide choice lists exist, then names and ranges the controls, then
 * applies the defaults, each step reading what earlier ones set up. Events from the controls come
 * back through receive_notification by target index and lead to a reset, a new scale, a copy to
 * the preload or removal from the track. Drawing passes through matrix_input, whose one snapshot
 * of the controls serves both the texture binding and the matrix. Clip, preload and track are weak
 * links, looked up at the time of use because they may be gone.
 */
#include "clips/layers/kvn_layer.h"

#include <GL/glew.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_services.h"
#include "clips/layers/kvn_layer_preload.h"
#include "clips/layers/kvn_layer_services.h"
#include "clips/layers/kvn_layer_track.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/cache/kvn_cached_media.h"
#include "media/textures/kvn_texture_pool.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/kvn_fade_kind.h"
#include "widgets/kvn_value_fade.h"
#include "widgets/skin/kvn_skin_atlas.h"

namespace {

// What every live layer shares; built with the first, dropped with the last.
struct layer_class_data {
    kvn_combo::choice_list repeat_modes = std::make_shared<wxArrayString>();
    kvn_combo::choice_list scale_modes = std::make_shared<wxArrayString>();
    // Made and loaded on first use (it needs the GL context).
    std::unique_ptr<kvn_glslproxy> preview_program;
};

// Empty while no layer lives, so the static name getters test it before use. The data sits inside
// a function so that it is made on the first call rather than at program start.
std::unique_ptr<layer_class_data>& layer_shared() {
    static std::unique_ptr<layer_class_data> data;
    return data;
}

// The name getters return references, so the empty list they fall back on has to outlive the call.
const wxArrayString& layer_empty_names() {
    static const wxArrayString none;
    return none;
}

// The Reset button's glyph in the icon font (an arrow turning back).
constexpr unsigned layer_reset_glyph = 0xF0E2;

// Same order as placement_list, because configure_placement pairs the two by position.
constexpr const char* layer_placement_labels[4] = {"PX", "PY", "SX", "SY"};

// Splits text at new lines, keeping the lines that are not empty.
void append_layer_preset_lines(wxArrayString& names, const wxString& text) {
    wxString rest = text;
    while (!rest.empty()) {
        const wxString line = rest.BeforeFirst('\n');
        // Without a further new line BeforeFirst has already taken the whole rest, so the rest
        // becomes empty and the loop ends. The text "a\n\nb" adds "a" and "b"; the empty line
        // between them is dropped.
        rest = rest.Find('\n') == wxNOT_FOUND ? wxString() : rest.AfterFirst('\n');
        if (!line.empty()) names.Add(line);
    }
}

// The position of a name is its meaning. The repeat modes must stay in the order of the switch in
// bind_texture_for (0 none, 1 X, 2 Y, 3 both), and the presets must follow the four fixed scale
// modes, since resolve_scale_mode treats indexes from first_preset on as text to parse. The names
// are stored translated, so a lookup has to translate its key as well.
void build_layer_class_data(kvn_config& cfg) {
    auto data = std::make_unique<layer_class_data>();
    for (const char* name : {"No rep", "X rep", "Y rep", "XY rep"}) data->repeat_modes->Add(translate(name));
    for (const char* name : {"Fill", "Aspect", "1:1", "Pixelwise"}) data->scale_modes->Add(translate(name));
    append_layer_preset_lines(*data->scale_modes,
                              wxString::FromUTF8(cfg.get(kvn_settings::windows_misc_layer_default_layerpos)));
    // Stored only once complete, so an exception on the way leaves the shared pointer as it was.
    layer_shared() = std::move(data);
}

// Acts on the texture bound to the active unit, so the caller binds first.
void set_layer_wraps(GLint s, GLint t) {
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLfloat>(s));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLfloat>(t));
}

// Selects the entry equal to text regardless of case; none leaves the
// selection as it is.
void select_layer_entry_nocase(kvn_combo& combo, const wxArrayString& names, const wxString& text) {
    const int found = names.Index(text, false);
    if (found != wxNOT_FOUND) combo.set_selection(found);
}

}  // namespace

// With an empty mode list apply_default_settings leaves the Mode selection alone.
kvn_layer::kvn_layer(kvn_layer_services& services) : kvn_layer(services, std::make_shared<wxArrayString>()) {}

// The order of slider_list matters: link_transform_sets joins the sliders of different layers by
// their position in it.
kvn_layer::kvn_layer(kvn_layer_services& services, kvn_combo::choice_list modes)
    : slider_list{&Opacity, &TranslationX, &TranslationY, &Scale, &ScaleXY, &Rotation},
      Chain(kvn_skin_elements::choice),
      PX(kvn_intcontrol::type_plain),
      PY(kvn_intcontrol::type_plain),
      SX(kvn_intcontrol::type_plain),
      SY(kvn_intcontrol::type_plain),
      placement_list{&PX, &PY, &SX, &SY},
      Pivot_r(false),
      Pivot_l(false),
      layer_modes(std::move(modes)),
      layer_services(services) {
    // The counting base is constructed before this body runs, so a count of 1 means this is the
    // only live layer. The data must exist before configure_choices, which dereferences it
    // unchecked.
    if (live_count() == 1) build_layer_class_data(layer_services.config());
    apply_layout();
    set_name(translate("Layer - to remove, drag to deletion area"));
    register_children();
    configure_sliders();
    configure_choices();
    configure_placement();
    apply_default_settings();
    reset_pixel_placement();
}

// The links are cleared only after the goodbyes, because copy_to_preload still reads the clip and
// the controls. The catch also matters because an exception leaving a destructor ends the program.
kvn_layer::~kvn_layer() {
    try {
        if (kvn_clip* clip = clip_ref.target()) clip->set_in_layer(self(), false);
        if (preload_ref) copy_to_preload(false);
        if (kvn_layer_track* track = track_ref.target()) track->relink_transform_sets();
    } catch (const std::exception&) {
        // A layer that never had a strong owner has no links to leave.
    }
    clip_ref = {};
    preload_ref = {};
    track_ref = {};
    // The counting base is destroyed after this body, so the last layer still sees itself counted
    // as 1 here.
    if (live_count() == 1) layer_shared().reset();
}

int kvn_layer::get_type_id() const { return kvn_widget_kind::layer; }

// Has to run before configure_sliders, which takes each slider's caption from its name.
void kvn_layer::register_children() {
    const std::pair<const char*, kvn_widget*> children[] = {{"Opacity", &Opacity},
                                                            {"Scale", &Scale},
                                                            {"ScaleXY", &ScaleXY},
                                                            {"TranslationX", &TranslationX},
                                                            {"TranslationY", &TranslationY},
                                                            {"Rotation", &Rotation},
                                                            {"Reset", &reset_button},
                                                            {"Mode", &Mode},
                                                            {"Tiling", &Tiling},
                                                            {"AspectMode", &AspectMode},
                                                            {"Chain", &Chain},
                                                            {"Pivot_r", &Pivot_r},
                                                            {"Pivot_l", &Pivot_l},
                                                            {"PX", &PX},
                                                            {"PY", &PY},
                                                            {"SX", &SX},
                                                            {"SY", &SY}};
    for (const auto& [name, child] : children) add_child(name, child);
}

void kvn_layer::configure_sliders() {
    struct slider_setup {
        kvn_slider_ext* slider;
        std::int32_t index;
        double minimum;
        double maximum;
    };
    // The sliders' own values run from 0 to 1, and these ranges are the span they stand for.
    // Rotation at 0.75 stands for 90 within -180 to 180, which is also what get_rotation computes.
    const slider_setup setups[] = {{&Opacity, opacity_index, 0.0, 1.0},
                                   {&Scale, scale_index, 0.0, 500.0},
                                   {&ScaleXY, scale_xy_index, 0.0, 1.0},
                                   {&TranslationX, translation_x_index, -1.0, 1.0},
                                   {&TranslationY, translation_y_index, -1.0, 1.0},
                                   {&Rotation, rotation_index, -180.0, 180.0}};
    for (const slider_setup& setup : setups) {
        // The index comes back as the notification id. receive_notification has no case for the
        // slider indexes, so those notices end in its default branch; the slider values are read
        // when needed instead.
        setup.slider->set_target(self(), setup.index);
        setup.slider->set_range(setup.minimum, setup.maximum);
    }
    for (kvn_slider_ext* slider : slider_list) {
        slider->set_caption(slider->get_name());
        slider->link_spinctrl(kvn_wptr<kvn_slider_ext>(slider));
    }
    reset_button.set_target(self(), reset_index);
    reset_button.set_label(wxString(wxUniChar(layer_reset_glyph)));
    copy_to_preload_button.set_target(self(), copy_to_preload_index);
    copy_to_preload_button.set_label(translate("Copy to Preload"));
    delete_button.set_target(self(), delete_index);
}

void kvn_layer::configure_choices() {
    // Relies on the constructor having built the shared data first.
    const layer_class_data& data = *layer_shared();
    Mode.set_choices(layer_modes);
    Mode.set_visible_rows(10);
    Mode.set_target(self(), mode_index);
    shown_layer_mode = Mode.get_selection();
    Tiling.set_choices(data.repeat_modes);
    Tiling.set_visible_rows(4);
    AspectMode.set_choices(data.scale_modes);
    // Shows every row, presets included, so the height grows with the configured list.
    AspectMode.set_visible_rows(static_cast<std::int32_t>(data.scale_modes->GetCount()));
    Pivot_r.set_bbox(kvn_rect(-0.125f, -0.125f, 0.0f, 0.0f));
    Pivot_l.set_bbox(kvn_rect(0.0f, -0.125f, 0.125f, 0.0f));
}

void kvn_layer::configure_placement() {
    for (std::size_t i = 0; i < placement_list.size(); ++i) placement_list[i]->set_label(layer_placement_labels[i]);
}

// ---- links -----------------------------------------------------------------

void kvn_layer::set_clip(const kvn_wptr<kvn_clip>& clip) {
    // The new clip counts the layer first: the same clip given again never
    // drops to no layer, which would take it out of the Live Editor.
    kvn_clip* old = clip_ref.target();
    kvn_clip* added = clip.target();
    if (added) added->set_in_layer(self(), true);
    if (old && old != added) old->set_in_layer(self(), false);
    clip_ref = clip;
    mark_track_changed();
    // Comes after clip_ref is set, because the new placement is taken from the new clip's media
    // size.
    reset_pixel_placement();
}

void kvn_layer::set_preload(const kvn_wptr<kvn_layer_preload>& preload) {
    preload_ref = preload;
    send_motorfader_feedback();
}

// A layer without a clip matches nothing, not even an empty reference.
bool kvn_layer::shows_clip(const kvn_wptr<kvn_clip>& clip) const { return clip_ref && clip_ref == clip; }

kvn_wptr<kvn_address_clip> kvn_layer::get_current_clip() const { return clip_ref; }

// ---- values ----------------------------------------------------------------

double kvn_layer::get_opacity() const { return Opacity.get_value(); }
float kvn_layer::get_scale() const { return kvn_layer_scale_factor(Scale.get_value()); }
// The floor keeps the factor above zero: a slider at 0 gives 1e-7.
float kvn_layer::get_scale_xy() const { return static_cast<float>(std::max(1e-7, double(ScaleXY.get_value()))); }
float kvn_layer::get_rotation() const { return 360.0f * Rotation.get_value() - 180.0f; }

// Maps 0..1 to -1..1, so the slider middle 0.5 means no shift and 0.75 means 0.5. The results are
// rounded to float before they are returned as doubles.
std::pair<double, double> kvn_layer::get_translation() const {
    return {static_cast<float>(2.0 * TranslationX.get_value() - 1.0),
            static_cast<float>(2.0 * TranslationY.get_value() - 1.0)};
}

int kvn_layer::get_layer_mode() const { return Mode.get_selection(); }
bool kvn_layer::is_chained() const { return Chain.get_value() > 0.5f; }

std::array<int, 4> kvn_layer::get_pixel_placement() const {
    return {PX.get_int_value(), PY.get_int_value(), SX.get_int_value(), SY.get_int_value()};
}

// ---- operations ------------------------------------------------------------

void kvn_layer::apply_default_settings() {
    kvn_config& cfg = layer_services.config();
    const float opacity = static_cast<float>(cfg.get(kvn_settings::windows_misc_layer_default_fadein_value));
    // Slider values, not the mapped ones: 0.5 centres the translation and gives a rotation of 0
    // degrees. Each number also becomes the slider's default value.
    const std::pair<kvn_slider_ext*, float> defaults[] = {{&Rotation, 0.5f},     {&TranslationY, 0.5f},
                                                          {&TranslationX, 0.5f}, {&Opacity, opacity},
                                                          {&Scale, 0.2f},        {&ScaleXY, 0.5f}};
    for (const auto& [slider, value] : defaults) {
        slider->setValue(value);
        slider->set_default_value(value);
    }
    Chain.setValue(0.0f);
    reset_pixel_placement();
    const auto& scalemode = kvn_settings::windows_misc_scalemode;
    // The fallback is the position of "Aspect" in the current list, used when the configuration
    // has no value of its own.
    AspectMode.set_selection(cfg.get_int(scalemode.section, scalemode.key, default_scale_mode()));
    Tiling.set_selection(cfg.get(kvn_settings::windows_misc_repeatmode));
    const wxArrayString& modes = get_layer_mode_names();
    // The fallback reads modes[0], which an empty list does not have. A configured name that is
    // not in the list leaves the selection as it was.
    if (!modes.empty()) {
        const auto& blitmode = kvn_settings::windows_misc_layer_blitmode;
        select_layer_entry_nocase(
            Mode, modes, wxString::FromUTF8(cfg.get_string(blitmode.section, blitmode.key, modes[0].utf8_string())));
    }
    sync_pivots();
}

// Chain, the links to clip, track and preload, and the ranges of the placement controls stay this
// layer's own. The pivots are placed last because they follow from the copied scale and
// translation.
void kvn_layer::copy_settings_from(const kvn_layer& other) {
    const std::pair<kvn_slider_ext*, const kvn_slider_ext*> pairs[] = {{&Rotation, &other.Rotation},
                                                                       {&TranslationY, &other.TranslationY},
                                                                       {&TranslationX, &other.TranslationX},
                                                                       {&Opacity, &other.Opacity},
                                                                       {&Scale, &other.Scale},
                                                                       {&ScaleXY, &other.ScaleXY}};
    for (const auto& [mine, theirs] : pairs) mine->setValue(theirs->get_value());
    Mode.set_selection(other.Mode.get_selection());
    AspectMode.set_selection(other.AspectMode.get_selection());
    Tiling.set_selection(other.Tiling.get_selection());
    for (std::size_t i = 0; i < placement_list.size(); ++i) {
        placement_list[i]->set_value(other.placement_list[i]->get_int_value());
    }
    sync_pivots();
}

void kvn_layer::start_default_fadein(int duration_ms) {
    if (duration_ms == -33) duration_ms = layer_services.config().get(kvn_settings::windows_misc_layer_default_fadein);
    if (duration_ms <= 100) return;
    // Read before the slider is set to 0, since the present opacity is where the fade must end. At
    // 0.8 the layer drops to 0 and climbs back to 0.8 over the duration.
    const double target = Opacity.get_value();
    Opacity.setValue(0.0f);
    Opacity.get_value_fade().start(static_cast<double>(kvn_shell::engine_time_ms()), 0.0, target, duration_ms, target,
                                   kvn_fade_kind::linear_to_rate);
}

void kvn_layer::fade_out_and_remove() {
    if (kvn_is_ctrl_down()) {
        if (kvn_layer_track* active = layer_services.active_track().target()) {
            active->release_all_layers();
            active->mark_changed();
        }
        // Returns without touching this layer again, which may have been among those released.
        return;
    }
    // The fade-in setting serves as the length of the fade-out too.
    const int duration = layer_services.config().get(kvn_settings::windows_misc_layer_default_fadein);
    if (duration <= 100) {
        release_from_track();
        return;
    }
    const std::int64_t now = kvn_shell::engine_time_ms();
    const double opacity = Opacity.get_value();
    Opacity.get_value_fade().start(static_cast<double>(now), opacity, 0.0, duration, 0.0,
                                   kvn_fade_kind::linear_to_rate);
    // The release is put off by a condition rather than a wait. At engine time 5000 with a
    // duration of 500 it reads "millis > 5500"; when it comes true, this layer is notified with
    // fade_out_done_index and receive_notification releases it.
    parse_condition(wxString::Format("millis > %lld", static_cast<long long>(now + duration)), self(),
                    fade_out_done_index, true);
}

void kvn_layer::copy_to_preload(bool force) {
    kvn_layer_preload* preload = preload_ref.target();
    if (!preload) return;
    kvn_config& cfg = layer_services.config();
    const bool affect = cfg.get(kvn_settings::windows_misc_layer_affect_preload);
    const bool fixture = cfg.get(kvn_settings::io_translate_active_to_fixture_mode);
    // Without force the settings are written back only when the affect-preload setting is on and
    // fixture mode is off. The Copy to Preload button passes force and skips both conditions.
    if (!force && !(affect && !fixture)) return;
    // Saved first because take_layer_settings takes over this layer's settings; the no-opacity
    // setting then puts the preload's own value back.
    const double kept_opacity = preload->get_layer_opacity();
    preload->take_layer_settings(*this);
    if (cfg.get(kvn_settings::windows_misc_layer_affect_preload_no_opacity)) preload->set_layer_opacity(kept_opacity);
    kvn_clip* clip = clip_ref.target();
    if (clip && cfg.get(kvn_settings::windows_misc_clip_affect_preload)) preload->take_clip_settings(*clip);
}

// Sizes the placement controls to the larger of output and media, then sets the picture to its own
// size at offset 0. With a 1920x1080 output and an 800x600 clip, PX runs from -1920 to 1920, SX
// from 0 to 7680, and SX and SY become 800 and 600. Without a clip or media both sizes are 0.
void kvn_layer::reset_pixel_placement() {
    int mw = 0;
    int mh = 0;
    if (const kvn_clip* clip = clip_ref.target(); clip && clip->get_media()) {
        mw = clip->get_media()->get_width();
        mh = clip->get_media()->get_height();
    }
    const auto [rw, rh] = layer_services.render_size();
    const int wide = std::max(rw, mw);
    const int high = std::max(rh, mh);
    // The ranges are set before the values, so that the new media size already lies within them.
    PX.set_range(-wide, wide, 1);
    PY.set_range(-high, high, 1);
    SX.set_range(0, 4 * wide, 1);
    SY.set_range(0, 4 * high, 1);
    PX.set_value(0);
    PY.set_value(0);
    SX.set_value(mw);
    SY.set_value(mh);
}

void kvn_layer::set_layer_mode_by_name(const wxString& text) {
    select_layer_entry_nocase(Mode, get_layer_mode_names(), text);
    // Marks the track even when no mode had that name and the selection stayed.
    mark_track_changed();
}

void kvn_layer::set_scale_mode_one_to_one() {
    const int index = get_scale_mode_names().Index(translate("1:1"), true);
    if (index != wxNOT_FOUND) AspectMode.set_selection(index);
    mark_track_changed();
}

void kvn_layer::render_clip() {
    if (kvn_clip* clip = clip_ref.target()) clip->render_effects();
}

void kvn_layer::raise_clip() {
    if (clip_ref) clip_ref->get_services().raise_live_clip(clip_ref);
}

// The first pass clears the sets of all given layers, so one whose Chain was switched off leaves
// its old partners. The second joins chained layers slider by slider: with A and B chained and C
// not, A's and B's Opacity share one set, their Scale another, and C has none. A single chained
// layer gets sets holding only itself.
void kvn_layer::link_transform_sets(const std::vector<kvn_layer*>& layers) {
    std::vector<kvn_layer*> chained;
    for (kvn_layer* layer : layers) {
        for (kvn_slider_ext* slider : layer->slider_list) slider->clear_transform_set();
        if (layer->is_chained()) chained.push_back(layer);
    }
    // Must match the length of slider_list.
    for (std::size_t p = 0; p < 6; ++p) {
        kvn_widget_transformset_member::member_set members;
        for (kvn_layer* layer : chained)
            members.insert(kvn_widget_transformset_member::member_ref(layer->slider_list[p]));
        for (kvn_layer* layer : chained) layer->slider_list[p]->set_transform_set(members);
    }
}

// ---- notifications -----------------------------------------------------------

void kvn_layer::receive_notification(const t_widget_notification& notification) {
    // An empty layer ignores every notification handled below, Reset and delete included.
    if (!clip_ref) return;
    const int kind = static_cast<int>(notification.kind);
    switch (static_cast<int>(notification.id)) {
        case reset_index:
            if (kind == 1 || kind == 4) apply_default_settings();
            break;
        case pivot_r_index:
        case pivot_l_index:
            if (kind == 1 || kind == -1) {
                // The dragged pivot sets Scale, and sync_pivots then places both pivots from it,
                // so the other handle follows.
                scale_from_pivot(static_cast<int>(notification.id) == pivot_r_index ? Pivot_r : Pivot_l);
                sync_pivots();
            }
            break;
        case mode_index:
            if (kind == 1) mark_track_changed();
            break;
        case delete_index:
            if (kind == 1) fade_out_and_remove();
            break;
        case copy_to_preload_index:
            if (kind == 1) copy_to_preload(true);
            break;
        case fade_out_done_index: release_from_track(); break;
        default: break;
    }
}

// Turns the horizontal distance between the pivot and the picture's centre into a scale; the
// vertical position plays no part. With a box 2 wide and no translation the centre is at 1: a
// pivot at 1.5 gives 0.5 / 1 * 0.2 = 0.1, and one at the edge gives the default 0.2. The box must
// have a width, as it is divided by.
void kvn_layer::scale_from_pivot(const kvn_pivot& pivot) {
    const float width = bbox.x2 - bbox.x1;
    const float centre = static_cast<float>((0.5 - get_translation().first) * width);
    const float distance = std::fabs(pivot.get_x() - centre);
    Scale.setValue(distance / (0.5f * width) * 0.2f);
}

kvn_wptr<kvn_layer_track> kvn_layer::releasing_track() const {
    return track_ref ? track_ref : layer_services.active_track();
}

void kvn_layer::release_from_track() {
    // A local copy of the link, so that nothing is read from this layer after release_layer, which
    // may drop its last owner. The track is looked up again afterwards in case the release ended
    // it too.
    const kvn_wptr<kvn_layer_track> track = releasing_track();
    kvn_layer_track* holder = track.target();
    if (!holder) return;
    holder->release_layer(*this);
    if (kvn_layer_track* still = track.target()) still->mark_changed();
}

void kvn_layer::mark_track_changed() const {
    // Marks only the layer's own track; unlike releasing_track it does not fall back to the active
    // one.
    if (kvn_layer_track* track = track_ref.target()) track->mark_changed();
}

// ---- texture -----------------------------------------------------------------

kvn_clip& kvn_layer::required_clip() const {
    kvn_clip* clip = clip_ref.target();
    if (!clip) throw std::runtime_error("Null pointer");
    return *clip;
}

// Goes through matrix_input, so binding alone already writes a preset's numbers into the placement
// controls.
GLuint kvn_layer::bind_texture() { return bind_texture_for(matrix_input()); }

GLuint kvn_layer::bind_texture_for(const kvn_layer_matrix_input& in) {
    const GLuint texture = required_clip().get_output_texture();
    // Returned without being bound, and no wrap modes are set on it.
    if (texture == 0) return blacktex();
    glBindTexture(GL_TEXTURE_2D, texture);
    // An empty placement must not show even where the picture repeats.
    const bool nothing_shows = in.media_width > 0 && in.media_height > 0 && kvn_layer_placement_is_empty(in);
    // OpenGL keeps wrap modes in the texture object, so they are set at each bind; another layer
    // may show the same clip with a different repeat mode. An empty placement is forced to case 0,
    // where coordinates outside the picture read the border colour. A selection outside 0 to 3
    // leaves the wraps as they were.
    switch (nothing_shows ? 0 : Tiling.get_selection()) {
        case 0: set_layer_wraps(GL_CLAMP_TO_BORDER, GL_CLAMP_TO_BORDER); break;
        case 1: set_layer_wraps(GL_REPEAT, GL_CLAMP_TO_BORDER); break;
        case 2: set_layer_wraps(GL_CLAMP_TO_BORDER, GL_REPEAT); break;
        case 3: set_layer_wraps(GL_REPEAT, GL_REPEAT); break;
        default: break;
    }
    return texture;
}

int kvn_layer::resolve_scale_mode() {
    const int mode = AspectMode.get_selection();
    if (mode < kvn_layer_scale_mode::first_preset) return mode;
    const wxArrayString& names = get_scale_mode_names();
    // The bounds check covers a selection beyond the list. That case and a line that does not
    // parse both end as one_to_one, with the placement controls untouched.
    const auto numbers = mode < static_cast<int>(names.size())
                             ? kvn_parse_layer_preset(names[static_cast<std::size_t>(mode)])
                             : std::nullopt;
    if (!numbers) return kvn_layer_scale_mode::one_to_one;
    // The four numbers go to PX, PY, SX and SY in that order: 10, 20, 640, 360 puts 10 in PX and
    // 360 in SY. The controls keep them even after the mode is changed.
    for (std::size_t i = 0; i < placement_list.size(); ++i) placement_list[i]->set_value((*numbers)[i]);
    return kvn_layer_scale_mode::pixelwise;
}

kvn_layer_matrix_input kvn_layer::matrix_input() {
    kvn_clip& clip = required_clip();
    kvn_layer_matrix_input in;
    const auto [rw, rh] = layer_services.render_size();
    in.render_width = rw;
    in.render_height = rh;
    // These are raw slider values, not the results of get_scale, get_rotation and the like.
    in.scale = Scale.get_value();
    in.scale_xy = ScaleXY.get_value();
    in.rotation = Rotation.get_value();
    in.translation_x = TranslationX.get_value();
    in.translation_y = TranslationY.get_value();
    // Must come before the placement is read below, because resolving a preset writes PX, PY, SX
    // and SY.
    in.scale_mode = resolve_scale_mode();
    std::tie(in.px, in.py, in.sx, in.sy) =
        std::tuple(PX.get_int_value(), PY.get_int_value(), SX.get_int_value(), SY.get_int_value());
    if (clip.get_type_id() == kvn_widget_kind::preload_clip) {
        // The clip may itself be a preload, which kvn_clip does not tell by its type, hence the
        // cast. A failed cast counts as not resting.
        const auto* preload = dynamic_cast<const kvn_layer_preload*>(&clip);
        in.resting_preload = preload && !preload->is_activated();
    }
    if (kvn_cached_media* media = clip.get_media()) {
        in.media_width = media->get_width();
        in.media_height = media->get_height();
        const float s = kvn_layer_scale_factor(in.scale);
        const float j = kvn_layer_aspect_factor(in.scale_xy);
        // The aspect factor stretches one axis as much as it shrinks the other: a scale of 1 with
        // a factor of 2 gives 2 and 0.5.
        in.translation_range = media->get_output_scale(s * j, s / j);
    }
    return in;
}

kvn_mat4 kvn_layer::get_texture_matrix() {
    const kvn_clip* clip = clip_ref.target();
    // This way out binds nothing, so a caller that needs the texture of a clip without media calls
    // bind_texture itself, as apply_preview_shading does.
    if (!clip || !clip->get_media()) return mat4_identity();
    const kvn_layer_matrix_input in = matrix_input();
    bind_texture_for(in);
    return kvn_layer_texture_matrix(in);
}

void kvn_layer::update_preview(kvn_preview_size size, bool with_shading) {
    if (const kvn_clip* clip = clip_ref.target()) render_preview(clip->get_output_texture(), size, with_shading);
}

void kvn_layer::apply_preview_shading(bool begin) {
    // Called only for its exception, so a layer without a clip fails before any GL state changes.
    // This holds for the closing call as well.
    required_clip();
    if (!begin) {
        glUseProgram(0);
        // Unit 0 is selected first so that the unbinding hits the unit the opening call used.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    std::unique_ptr<kvn_glslproxy>& program = layer_shared()->preview_program;
    if (!program) {
        program = std::make_unique<kvn_glslproxy>();
        program->load("kvn_layer::kvn_layer", "shaders/layer_preview.vert", "shaders/layer_preview.frag");
    }
    // The program has to be current before the uniforms below, since glUniform calls write to the
    // current program.
    program->use(true);
    // Selected before the texture is bound, to match the 0 given to the layer_texture sampler
    // below.
    glActiveTexture(GL_TEXTURE0);
    kvn_mat4 matrix = mat4_identity();
    if (required_clip().get_media()) {
        matrix = get_texture_matrix();  // binds the texture too
    } else {
        bind_texture();
    }
    glUniform1i(program->get_uniform_location("layer_texture", true), 0);
    glUniform1f(program->get_uniform_location("opacity", true), static_cast<float>(get_opacity()));
    glUniformMatrix4fv(program->get_uniform_location("layer_transform_matrix", true), 1, GL_FALSE, matrix.data());
}

// ---- class-wide --------------------------------------------------------------

int kvn_layer::default_scale_mode() {
    // While no layer lives the list is empty and the constant is returned. Otherwise "Aspect" is
    // found by its translated name, second in the list, which gives 1.
    const int index = get_scale_mode_names().Index(translate("Aspect"), true);
    return index == wxNOT_FOUND ? kvn_layer_scale_mode::aspect : index;
}

wxString kvn_layer::default_layer_positions() {
    // Gives the setting's built-in text, not the configured value that build_layer_class_data
    // reads.
    return wxString::FromUTF8(std::string(kvn_settings::windows_misc_layer_default_layerpos.fallback));
}

// The reference is good only while some layer lives, as the last one to go releases the list.
const wxArrayString& kvn_layer::get_scale_mode_names() {
    return layer_shared() ? *layer_shared()->scale_modes : layer_empty_names();
}

const wxArrayString& kvn_layer::get_repeat_mode_names() {
    return layer_shared() ? *layer_shared()->repeat_modes : layer_empty_names();
}
