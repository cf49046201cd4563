// kvn_render: the master output (widget kind 8), the one picture that
// leaves the machine. Once a frame (draw) it composes every track by its
// fader and wipe mode with a generated program under the master opacity
// and the output transform into this frame's output texture, measures the
// output's luminance when asked, runs the final effect, keeps earlier
// output frames while somebody asks for delayed ones, lets the keystone
// editor draw the mapped output, and, while /media/virtual/ open is set,
// hands the frame to the registered output sinks.
//
// Children (their notifications reach receive_notification with the index
// in brackets): "effect" (11, the final effect), "Opacity" (6),
// "TranslationX" (7), "TranslationY" (8), "Scale" (9), "ScaleXY" (10),
// "Rotation" (12), "Reset" (5) and "Runtime" (3). A remote value sent to
// /kvn/render sets the Opacity.
//
// The composition makes one after the track manager, whose tracks it
// composes, when the main canvas's GL starts, and keeps it until the
// shut-down; the output windows show its textures (get_output_texture)
// through what the composition hands them. GUI thread only, with the GL
// context current.
#pragma once
#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "clips/kvn_previewable.h"
#include "foundation/gldraw/kvn_pixel_pack_reader.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "foundation/math/kvn_color.h"
#include "render/kvn_camera_frame_sink.h"
#include "render/kvn_frame_grab.h"
#include "render/kvn_render_audio_faders.h"
#include "widgetkinds/kvn_combo.h"
#include "widgetkinds/sliders/kvn_slider_ext.h"
#include "widgets/addresses/kvn_address_subresolver.h"
#include "widgets/kvn_textbutton.h"

class kvn_render_panel;
class kvn_render_services;
class FramebufferObject;
class TiXmlElement;
class TiXmlNode;
class kvn_output_sink;
class kvn_recording_prompts;
class kvn_render_avirecorder;
class kvn_trackmanager;

class kvn_render : public kvn_address_subresolver, public kvn_previewable, public kvn_camera_frame_sink {
public:
    static constexpr int kind = 8;
    // The final-effect name that means "no final effect".
    static const wxString& no_effect_name();
    // Longest history of output frames that delayed readers can ask for.
    static constexpr int max_history_length = 300;
    // Target indexes of the children.
    enum child_index : std::int32_t {
        runtime_index = 3,
        reset_index = 5,
        opacity_index = 6,
        translation_x_index = 7,
        translation_y_index = 8,
        scale_index = 9,
        scale_xy_index = 10,
        effect_index = 11,
        rotation_index = 12,
    };

    // The services and the track manager stay with the master output for
    // its life (they must outlive it).
    kvn_render(kvn_render_services& services, const kvn_trackmanager& tracks);
    ~kvn_render() override;
    kvn_render(const kvn_render&) = delete;
    kvn_render& operator=(const kvn_render&) = delete;

    int get_type_id() const override { return kind; }

    // ---- the frame -------------------------------------------------------------
    void draw() override;
    // The next composition generates and compiles its program first (a wipe
    // mode changed, a patch was played, a show was loaded).
    void request_recompile() { needs_recompile = true; }
    bool recompile_pending() const { return needs_recompile; }
    const kvn_glslproxy& get_composition_program() const { return composition_program; }
    // The composed output after the final effect (true) or the mapped output.
    GLuint get_output_texture(bool final_output) const { return final_output ? output_texture : mapped_output_texture; }
    // The output of -delay frames ago (delay < 0); lengthens the history to
    // 1 - delay frames (at most max_history_length), filled from the next
    // frame on. A history still shorter than asked answers its oldest frame.
    GLuint get_output_texture_delayed(int delay);
    int get_history_length() const { return history_length; }
    std::size_t kept_frame_count() const { return texture_history.size(); }
    // The composed output without the final effect, or with it while the
    // "Preview Final Effect" switch is on: what the panel shows.
    GLuint get_view_texture() const { return view_texture; }
    float get_opacity() const { return Opacity.get_value(); }
    // The mean luminance of the last measurements (each one frame late);
    // asks for a new measurement in the next frame.
    float get_output_luminance_average();
    // The number of tracks the composition binds: the track manager's,
    // at most one per texture image unit.
    int composed_track_count() const;

    // ---- frame outputs --------------------------------------------------------------
    // Sinks receive each frame in registration order while /media/virtual/
    // open is set; a sink must outlive its registration.
    void add_output_sink(kvn_output_sink* sink);
    void remove_output_sink(kvn_output_sink* sink);
    // A PNG grab of the next frame that reaches the outputs (see
    // kvn_frame_grab for where it goes); section x, y (from the top),
    // width, height, or all zero for the whole picture.
    void request_screenshot(const wxString& file, const std::array<int, 4>& section, kvn_grab_caller caller);
    bool is_screenshot_requested() const { return screenshot.is_requested(); }
    // The folder of this run's screenshots: empty when the program starts,
    // chosen by the operator at the first "Make Screenshot" of the run.
    const wxString& get_screenshot_directory() const { return screenshot_directory; }
    void set_screenshot_directory(const wxString& directory) { screenshot_directory = directory; }

    // ---- recording ------------------------------------------------------------------
    // "Begin Capturing": unless /media/virtual/ pure_internal is set (then
    // only a message says how to turn the camera on), proposes the next
    // "capturesession_NN.avi", asks for the file and the compression and
    // starts recording the virtual camera's frames at its size from one
    // read of it.
    void start_recording(kvn_recording_prompts& prompts);
    // "End Capturing": closes the file (the destructor closes it too).
    void stop_recording();
    bool is_recording() const { return recording; }
    // From the virtual camera writer: the frame just copied into the camera
    // memory goes to the recorder while recording; also keeps the capture
    // menu in step (a write failure ends the recording).
    void feed_recorder(const std::uint8_t* pixels, std::size_t bytes, int width, int height) override;
    kvn_render_avirecorder& avi_recorder() { return *recorder; }

    // ---- panel and audio faders -------------------------------------------------------
    // The window "Output" (kvn_render_panel); drawn first in each draw while
    // an ImGui frame is open.
    kvn_render_panel& get_panel() { return *panel; }
    void draw_panel();
    // Per frame, before the panel: the faders follow the audio output.
    void sync_audio_faders();
    void set_audio_fader_count(unsigned n) { audio_faders.set_count(n); }
    void transfer_fader_volumes(bool load) { audio_faders.transfer_volumes(load); }
    kvn_render_audio_faders& get_audio_faders() { return audio_faders; }

    // ---- running time ---------------------------------------------------------------
    void stamp_engine_time();
    std::int32_t get_running_time_start() const { return running_time_start; }

    // ---- widget ---------------------------------------------------------------------
    void setValue(float value) override;
    void receive_notification(const t_widget_notification& notification) override;
    bool osc_message(const kvn_osc_received_message& message, const std::string& id) override;
    kvn_wptr<kvn_widget> resolve_address(wxStringTokenizer& tokens, std::size_t token_count) override;
    void update_preview(kvn_preview_size size, bool with_shading) override;
    // "RenderOutput": the six sliders, "FinalFX" (the final effect with its
    // parameter values), then the widget's own element.
    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    // The six transform sliders back to their defaults.
    void reset_transform();
    const wxString& get_final_effect_name() const { return final_effect_name; }

    // The children.
    kvn_combo effect;
    kvn_slider_ext Opacity;
    kvn_slider_ext Scale;
    kvn_slider_ext ScaleXY;
    kvn_slider_ext TranslationX;
    kvn_slider_ext TranslationY;
    kvn_slider_ext Rotation;
    kvn_textbutton Reset;
    kvn_textbutton Runtime;
    // On: the panel's view shows the final effect (value above 0.5).
    float preview_final_effect = 1.0f;

private:
    kvn_render_services& services;
    const kvn_trackmanager& tracks;
    void set_up_children();
    void open_camera_memory();
    // The stored parameter values below "FinalFX" into the final effect's
    // parameters for this master output.
    void load_final_effect_parameters(const TiXmlElement& final_fx, std::int32_t mode);
    // ---- composition (kvn_render_compose.cpp) ----
    void compile();
    void compose_tracks(int track_count, int width, int height);
    // ---- frame (kvn_render_draw.cpp) ----
    GLuint acquire_output_texture(int width, int height);
    void draw_composition(int width, int height);
    void apply_final_effect(int width, int height);
    void render_mapped_output(int width, int height);
    void copy_to_outputs(int width, int height);
    // ---- luminance (kvn_render_luminance.cpp) ----
    void measure_output_luminance();

    wxString wipe_functions_text;
    wxString screenshot_directory;
    kvn_glslproxy composition_program;
    bool needs_recompile = true;
    // Per composed track: the TSAMP and TSTAT locations in the program.
    std::vector<std::array<GLint, 2>> track_uniforms;
    GLint framebuffer_size_location = -1;

    std::deque<float> luminance_queue;
    kvn_color measured_luminance;
    bool luminance_requested = true;
    GLuint luminance_texture = 0;
    kvn_pixel_pack_reader luminance_reader;

    std::unique_ptr<FramebufferObject> framebuffer;
    GLuint output_texture = 0;
    GLuint mapped_output_texture = 0;
    GLuint view_texture = 0;
    std::deque<GLuint> texture_history;
    int history_length = 0;

    wxString final_effect_name;
    std::vector<kvn_wptr<kvn_slider_ext>> transform_sliders;
    std::int32_t running_time_start = 0;
    std::vector<kvn_output_sink*> output_sinks;

    kvn_frame_grab screenshot;
    std::unique_ptr<kvn_render_avirecorder> recorder;
    bool recording = false;

    kvn_render_audio_faders audio_faders;
    std::unique_ptr<kvn_render_panel> panel;
};
