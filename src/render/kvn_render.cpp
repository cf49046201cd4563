/*
 * Builds the master output, wires its controls and keeps the list of frame receivers. The
 * constructor registers the widget's address, sets up the children from one table, then makes the
 * panel and the recorder before it offers itself to the virtual camera. Later the children report
 * back through receive_notification by their target index, which resets the transform, takes over
 * the effect name or stamps the running time. The destructor ends a recording first, then lets go
 * of what other subsystems and the texture pool hold for this object.
 */
#include "render/kvn_render.h"

#include <GL/glew.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "clips/kvn_effect_renderer.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/textures/kvn_texture_pool.h"
#include "render/kvn_render_avirecorder.h"
#include "render/kvn_render_panel.h"
#include "render/kvn_render_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {

// The effect names offered by the effect renderer (none without one).
kvn_combo::choice_list render_effect_choices(const kvn_effect_renderer* renderer) {
    // Both a missing renderer and a renderer without a name list end in an empty list, so the
    // combo is never given a null one.
    if (renderer) {
        if (auto names = renderer->get_effect_names()) return names;
    }
    return std::make_shared<wxArrayString>();
}

// One row per slider. The slider is a pointer to member, so the table can be constexpr and
// set_up_children applies it to its own object.
struct render_slider_spec {
    kvn_slider_ext kvn_render::*slider;
    const char* name;
    double minimum;
    double maximum;
    std::int32_t index;
};

// Panel order: Opacity, TranslationX, TranslationY, Scale, ScaleXY, Rotation.
constexpr std::array<render_slider_spec, 6> render_slider_specs{{
    {&kvn_render::Opacity, "Opacity", 0.0, 1.0, kvn_render::opacity_index},
    {&kvn_render::TranslationX, "TranslationX", -1.0, 1.0, kvn_render::translation_x_index},
    {&kvn_render::TranslationY, "TranslationY", -1.0, 1.0, kvn_render::translation_y_index},
    {&kvn_render::Scale, "Scale", 0.0, 500.0, kvn_render::scale_index},
    {&kvn_render::ScaleXY, "ScaleXY", 0.0, 1.0, kvn_render::scale_xy_index},
    {&kvn_render::Rotation, "Rotation", 0.0, 360.0, kvn_render::rotation_index},
}};

}  // namespace

const wxString& kvn_render::no_effect_name() {
    // Made at the first call, so other static objects can use the name whatever the order of their
    // construction, and the returned reference stays valid.
    static const wxString name = "0-No-Effect";
    return name;
}

kvn_render::kvn_render(kvn_render_services& render_services, const kvn_trackmanager& track_manager)
    : services(render_services),
      tracks(track_manager),
      measured_luminance(get_current_color()),
      final_effect_name(no_effect_name()),
      audio_faders(render_services.config()) {
    framebuffer = std::make_unique<FramebufferObject>();
    set_address("/kvn/render");
    // The registry may be absent; the output then works without being reachable through it.
    if (kvn_widgetregistry* registry = services.registry()) {
        registry->enter_show_object("/kvn/render", self());
        registry->enter_address_resolver("render", kvn_wptr<kvn_address_subresolver>(this));
    }
    set_up_children();
    wipe_functions_text = wxString::FromUTF8(tracks.get_wipe_source());
    panel = std::make_unique<kvn_render_panel>(*this, services);
    recorder = std::make_unique<kvn_render_avirecorder>();
    // Comes last because it hands this object out as a camera frame sink, and feed_recorder needs
    // the recorder to exist.
    open_camera_memory();
}

kvn_render::~kvn_render() {
    // The file is closed; the menu, which may be gone by now, is left alone.
    if (recording) {
        recording = false;
        recorder->stop();
    }
    if (kvn_effect_renderer* renderer = services.effect_renderer()) {
        // An exception leaving a destructor would end the program, so a failure here is only
        // logged and the rest of the cleanup still runs.
        try {
            renderer->drop_owner_parameters(self());
        } catch (const std::exception& error) {
            KVN_INFO(wxString::FromUTF8(error.what()));
        }
    }
    // The panel was built with a reference to this object, so it goes while the members are still
    // alive.
    panel.reset();
    audio_faders.set_count(0);
    // The members hold plain GL names, which free nothing when they are destroyed; they have to be
    // handed back here.
    for (GLuint& texture : texture_history) release_pooled_texture(texture);
    release_pooled_texture(luminance_texture);
}

void kvn_render::set_up_children() {
    add_child("effect", &effect);
    // The choices come before the selection, which looks for its text among them.
    effect.set_choices(render_effect_choices(services.effect_renderer()));
    effect.set_selection_by_text(final_effect_name);
    effect.set_target(self(), effect_index);
    kvn_wptr<kvn_slider_ext> previous;
    for (const render_slider_spec& spec : render_slider_specs) {
        kvn_slider_ext& slider = this->*spec.slider;
        add_child(spec.name, &slider);
        slider.set_range(spec.minimum, spec.maximum);
        slider.set_caption(spec.name);
        slider.set_target(self(), spec.index);
        const kvn_wptr<kvn_slider_ext> ref(&slider);
        // Links each slider to the one after it in table order, Opacity to TranslationX and so on
        // up to Rotation: five links for six sliders. Reordering the table changes this chain and
        // the order of transform_sliders.
        if (previous) previous->link_spinctrl(ref);
        previous = ref;
        transform_sliders.push_back(ref);
    }
    add_child("Reset", &Reset);
    Reset.set_text(wxString(wxUniChar(0xF0E2)));
    Reset.set_target(self(), reset_index);
    add_child("Runtime", &Runtime);
    Runtime.set_target(self(), runtime_index);
    // Runs after the ranges are set and gives a new output the same transform as the Reset button.
    reset_transform();
}

// The virtual camera is optional: a standard exception is logged and construction goes on.
void kvn_render::open_camera_memory() {
    try {
        services.open_virtual_camera_memory(*this);
    } catch (const std::exception&) {
        KVN_INFO("S018: Exception during syphon / ipc / ndi init");
    }
}

void kvn_render::reset_transform() {
    const std::array<std::pair<kvn_slider_ext*, float>, 6> defaults{{
        {&Rotation, 0.0f},
        {&TranslationY, 0.5f},
        {&TranslationX, 0.5f},
        {&Opacity, 1.0f},
        {&Scale, 0.2f},
        {&ScaleXY, 0.5f},
    }};
    for (const auto& [slider, value] : defaults) {
        slider->setValue(value);
        slider->set_default_value(value);
    }
}

int kvn_render::composed_track_count() const {
    // Asked once and kept for the program's life, so the first call needs a current GL context. A
    // query that leaves n at 0 counts as one unit.
    static const int units = [] {
        GLint n = 0;
        glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &n);
        return std::max(1, static_cast<int>(n));
    }();
    const int n = tracks.track_count();
    // With 16 units, 16 tracks are all composed; with 20 the result is 16, and tracks 17 to 20 are
    // logged as left out.
    if (n <= units) return n;
    log_info_once(
        wxString::Format("Master output: %d tracks, but only %d texture units; the tracks after track %d "
                         "are left out of the output",
                         n, units, units));
    return units;
}

void kvn_render::setValue(float value) {
    kvn_widget::setValue(value);
    // Passes a value sent to the widget itself on to the slider, which is where get_opacity reads
    // it. Nothing here carries a slider move back to the widget's own value.
    Opacity.setValue(value);
}

// Notifications from the six sliders match no branch and change nothing here.
void kvn_render::receive_notification(const t_widget_notification& notification) {
    const auto index = static_cast<std::int32_t>(notification.id);
    const auto notification_kind = static_cast<int>(notification.kind);
    if (index == reset_index && notification_kind == 1) {
        reset_transform();
    } else if (index == effect_index && notification_kind == 1) {
        // Only the text is kept, so choosing "0-No-Effect" stores that name like any other.
        final_effect_name = effect.get_text();
    } else if (index == runtime_index &&
               (notification_kind == 2 ||
                ((notification_kind == 0 || notification_kind == 1) && Runtime.get_hover_time() == 0))) {
        stamp_engine_time();
    }
}

void kvn_render::sync_audio_faders() { audio_faders.sync(services.audio_output()); }

void kvn_render::draw_panel() { panel->draw_panel(); }

void kvn_render::stamp_engine_time() { running_time_start = static_cast<std::int32_t>(kvn_shell::engine_time_ms()); }

void kvn_render::add_output_sink(kvn_output_sink* sink) {
    // Null and already registered sinks are ignored, so a sink added twice gets each frame once
    // and keeps its first place. The list does not own the sinks.
    if (sink && std::find(output_sinks.begin(), output_sinks.end(), sink) == output_sinks.end())
        output_sinks.push_back(sink);
}

void kvn_render::remove_output_sink(kvn_output_sink* sink) {
    // An unknown sink changes nothing. Removing one moves the later sinks forward in the same
    // order, which invalidates iterators into the list.
    output_sinks.erase(std::remove(output_sinks.begin(), output_sinks.end(), sink), output_sinks.end());
}

// Reads no pixels: the request is only stored, and is_screenshot_requested stays true until a grab
// spends it.
void kvn_render::request_screenshot(const wxString& file, const std::array<int, 4>& section, kvn_grab_caller caller) {
    screenshot.request(file, section, caller);
}
