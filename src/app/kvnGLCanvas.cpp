/*
 * Runs the main window's OpenGL canvas from start-up through the frame loop to shutdown. InitGL
 * creates the engine objects and starts a timer whose ticks merely queue an event; PrePaint
 * receives it, lets the frame clock and the timing decide, and has draw_frame draw, swap and then
 * do the work due once a frame. Paint events draw nothing. One GL context is shared with other
 * canvases, so it is made current again before drawing. ShutdownGL reverses the start: timer
 * first, then ImGui and the engine objects, and the context last.
 */
#include "app/kvnGLCanvas.h"

#include <chrono>

#include <wx/dcclient.h>
#include <wx/log.h>

#include "app/kvnApp.h"
#include "app/kvnFrame.h"
#include "app/kvn_engine_objects.h"
#include "app/kvn_frame_clock.h"
#include "app/kvn_gl_extension_check.h"
#include "app/kvn_shared_gl_context.h"
#include "app/kvn_shell_outputs.h"
#include "app/kvn_shell_services.h"
#include "app/kvn_timer.h"
#include "audio/kvn_audiomanager.h"
#include "clips/layers/kvn_layermanager.h"
#include "editor/kvn_imgui_hover_hint.h"
#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_foreign_paint_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/report/kvn_caught_fault_report.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/system/kvn_sleep.h"
#include "imgui/backend/kvn_imgui_core.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "platform/display/kvn_glx_renderer.h"
#include "startup/kvn_custom_events.h"
#include "startup/kvn_end_of_wheel_scroll.h"
#include "widgets/kvn_frame_times.h"
#include "widgets/kvn_main_layout.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/undo/kvn_undo_history.h"
#include "widgets/undo/undo_group_scope.h"

// The frame and live update events reach PrePaint and OnUpdateLive whatever their id, because
// wxID_ANY matches each sender.
wxBEGIN_EVENT_TABLE(kvnGLCanvas, wxGLCanvas)
    EVT_KEY_DOWN(kvnGLCanvas::OnKeyDown)
    EVT_KEY_UP(kvnGLCanvas::OnKeyUp)
    EVT_CHAR(kvnGLCanvas::OnChar)
    EVT_PAINT(kvnGLCanvas::OnPaint)
    EVT_IDLE(kvnGLCanvas::OnIdle)
    EVT_SIZE(kvnGLCanvas::OnSize)
    EVT_MOUSE_EVENTS(kvnGLCanvas::OnMouse)
    EVT_ERASE_BACKGROUND(kvnGLCanvas::OnEraseBackground)
    EVT_COMMAND(wxID_ANY, EVT_KVN_FRAME_UPDATE, kvnGLCanvas::PrePaint)
    EVT_COMMAND(wxID_ANY, EVT_KVN_UPDATE_LIVE, kvnGLCanvas::OnUpdateLive)
    EVT_COMMAND(wxID_ANY, EVT_KVN_CANVAS_DEFERRED, kvnGLCanvas::OnDeferredMouse)
    EVT_MOUSE_CAPTURE_LOST(kvnGLCanvas::OnMouseCaptureLost)
wxEND_EVENT_TABLE()

namespace {

// Ends the frame in progress however the frame ends.
class frame_finished_scope {
public:
    // To be built only after frame_started has returned true, so that each finish belongs to a
    // start.
    explicit frame_finished_scope(kvn_frame_clock& clock) : clock_(clock) {}
    // Runs on early returns and while an exception unwinds too; otherwise the clock would take the
    // frame as still in progress and refuse the following ones.
    ~frame_finished_scope() { clock_.frame_finished(); }
    // A copy would report the same frame finished twice.
    frame_finished_scope(const frame_finished_scope&) = delete;
    frame_finished_scope& operator=(const frame_finished_scope&) = delete;

private:
    kvn_frame_clock& clock_;
};

}  // namespace

wxGLAttributes kvnGLCanvas::pixel_format() {
    // A software renderer loses multisampled buffers when the one context
    // moves between the canvases' drawables.
    if (kvn_glx_renderer::is_accelerated()) {
        wxGLAttributes multisampled;
        // Asks for four samples per pixel. EndList closes the attribute list and has to come last.
        multisampled.PlatformDefaults().RGBA().Depth(16).DoubleBuffer().SampleBuffers(1).Samplers(4).EndList();
        if (wxGLCanvas::IsDisplaySupported(multisampled)) return multisampled;
    }
    // The fallback differs from the first choice just in having no sample buffers; drawing still
    // goes to a back buffer that is swapped.
    wxGLAttributes plain;
    plain.PlatformDefaults().RGBA().Depth(16).DoubleBuffer().EndList();
    return plain;
}

kvnGLCanvas::kvnGLCanvas(kvn_config& config, kvn_undo_history& undo_history, wxWindow* parent,
                         const wxGLAttributes& attributes)
    : wxGLCanvas(parent, attributes, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "GLCanvas"),
      config_(config),
      undo_history_(undo_history) {
    // InitGL switches wxWidgets to idle events for specified windows only. Without this style the
    // canvas would get none and OnIdle would fall silent.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    imgui_init(this);
}

kvnGLCanvas::~kvnGLCanvas() {
    wheel_end_.reset();
    // wxWidgets requires that a window gives the mouse back before it is destroyed.
    if (HasCapture()) ReleaseMouse();
    // The shell's record of the main windows names no canvas that is gone.
    if (kvn_shell::main_canvas() == this) kvn_shell::set_main_windows(kvn_shell::main_frame(), nullptr);
}

// Binds the shared context to this canvas's drawable. Another canvas may have held it since the
// last call, so GL work for this one starts here.
void kvnGLCanvas::make_current() { kvn_shared_gl_context(*this).SetCurrent(*this); }

wxString kvnGLCanvas::check_gl_extensions() { return wxString::FromUTF8(kvn_check_gl_extensions()); }

// Expects the GL context to be current already: set_gl_defaults issues GL calls and nothing here
// calls make_current. The engine objects and the saved layout come before the timer, so they are
// in place when the first frame is drawn.
void kvnGLCanvas::InitGL() {
    const auto started = std::chrono::steady_clock::now();
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    // Held until the end of the function, so that what the objects set while being created does
    // not become undo steps.
    undo_history_.suspend(true);
    kvn_shell::set_engine_time(0.0);
    create_engine_objects();

    if (services_) {
        kvn_layout_memory& memory = services_->layout_memory();
        // 0.7 applies when the configuration holds no position yet.
        memory.root_divider_position =
            static_cast<float>(config_.get_double("/windows/misc/", "root_divider_position", 0.7));
        memory.last_focused_window_name =
            wxString::FromUTF8(config_.get_string("/windows/misc/", "last_focused_window_name", ""));
    }

    // The callback draws nothing itself; it queues an event, and the frame is drawn later from the
    // event loop. It captures the canvas, so the timer must be gone before the canvas is.
    timer_ = std::make_unique<kvn_timer>(clock_, config_, [this] {
        wxCommandEvent frame(EVT_KVN_FRAME_UPDATE, wxID_ANY);
        post_update_event(this, frame);
    });
    timer_->activate();
    // Runs the first tick by hand instead of waiting for the interval. As the tick only queues its
    // event, the GL defaults below are still set before that frame.
    timer_->Notify();

    set_gl_defaults();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    wxLogDebug("kvnGLCanvas::InitGL startup time %ld", static_cast<long>(elapsed.count()));
    undo_history_.suspend(false);
}

// The numeric values of the enumeration are the creation order, counted from 1, so renumbering it
// changes what exists when an object is created.
void kvnGLCanvas::create_engine_objects() {
    if (!services_) return;
    kvn_engine_objects& objects = services_->engine_objects();
    // The widget registry is fetched at each call and not before the loop, because it is itself
    // one of the engine objects.
    const auto add_to_top_layer = [this, &objects](kvn_engine_object object) {
        objects.add_to_top_layer(object, services_->widget_registry());
    };
    for (int number = 1; number <= kvn_engine_object_count; ++number) {
        const auto object = static_cast<kvn_engine_object>(number);
        objects.create(object);
        // The track manager goes into the top layer together with the layer manager, and the
        // editor together with the status field, so neither has a case of its own. Objects that
        // reach the default are created without being added.
        switch (object) {
            case kvn_engine_object::layer_manager:
                add_to_top_layer(kvn_engine_object::layer_manager);
                add_to_top_layer(kvn_engine_object::track_manager);
                break;
            case kvn_engine_object::master_output: add_to_top_layer(kvn_engine_object::master_output); break;
            case kvn_engine_object::status_field:
                add_to_top_layer(kvn_engine_object::status_field);
                add_to_top_layer(kvn_engine_object::editor);
                break;
            case kvn_engine_object::file_browser: add_to_top_layer(kvn_engine_object::file_browser); break;
            default: break;
        }
    }
}

void kvnGLCanvas::set_gl_defaults() {
    gl_enable(GL_BLEND);
    gl_enable(GL_DEPTH_TEST);
    gl_disable(GL_LIGHTING);
    gl_disable(GL_POLYGON_SMOOTH);
    gl_disable(GL_TEXTURE_2D);
    // Ordinary transparency: a source alpha of 0.25 gives a quarter of the new colour and three
    // quarters of what is there.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
}

// The context is made current first, since the teardown may free GL resources, and it is released
// only after the objects are gone.
void kvnGLCanvas::ShutdownGL() {
    make_current();
    if (timer_) {
        timer_->Stop();
        // A tick that began before shutting down was flagged finishes first.
        kvn_sleep_us(200 * 1000);
        // Freed after a wait of 200 * 1000 microseconds, a fifth of a second, because a running
        // tick still uses the timer and its callback.
        timer_.reset();
    }
    undo_history_.suspend(true);
    // Counted before the engine objects go, as the configuration is saved when its slot is
    // destroyed; a later change would miss the file.
    config_.set(kvn_settings::stability_runcount, config_.get(kvn_settings::stability_runcount) + 1);
    imgui_shutdown();
    KVN_INFO(wxString::Format("Shut down after %d frames", kvn_shell::frame_counter() - kvn_shell::first_frame_number));

    if (services_) destroy_engine_objects(services_->engine_objects());
    release_current_gl_context();
    undo_history_.suspend(false);
}

// The order is written out by hand because of what the objects do while stopping. The
// configuration follows the whole list, so settings written during the teardown are still saved.
void kvnGLCanvas::destroy_engine_objects(kvn_engine_objects& objects) {
    // The file browser first: it joins its worker and writes its settings
    // into the store, which the configuration's slot saves last. The TCP
    // text input stops before the OSC object it hands its packets to.
    for (kvn_engine_object object :
         {kvn_engine_object::file_browser, kvn_engine_object::tcp_text_receiver, kvn_engine_object::osc,
          kvn_engine_object::midi_receiver, kvn_engine_object::dmx_receiver, kvn_engine_object::keyboard_receiver,
          kvn_engine_object::tuio_receiver, kvn_engine_object::timer_receiver, kvn_engine_object::wii_receiver,
          kvn_engine_object::clip_sync_reference, kvn_engine_object::audio_analyzer, kvn_engine_object::widget_registry,
          kvn_engine_object::effect_manager, kvn_engine_object::skin_atlas, kvn_engine_object::media_cache,
          kvn_engine_object::overlay_text, kvn_engine_object::audio_manager}) {
        objects.destroy(object);
    }
    // The configuration's slot writes it as it takes it down.
    objects.destroy(kvn_engine_object::configuration);
    objects.destroy(kvn_engine_object::heap_cache);
}

// The queue takes ownership of the clone, so the caller's event may be a local variable, as in the
// timer callback. QueueEvent may also be called from another thread.
void kvnGLCanvas::post_update_event(wxEvtHandler* target, const wxEvent& event) {
    wxASSERT_MSG(target, "need an object to post event to");
    // The assertion vanishes in builds without debugging checks; this test still keeps a null
    // target from being used.
    if (target) target->QueueEvent(event.Clone());
}

// Marks the event so that PrePaint recognises a live redraw, then shares its path. The timing is
// told afterwards even when PrePaint returned without drawing.
void kvnGLCanvas::OnUpdateLive(wxCommandEvent& event) {
    event.SetString(kvn_update_live_string);
    PrePaint(event);
    timing_.after_live_redraw(config_.get(kvn_settings::performance_framerate));
}

void kvnGLCanvas::PrePaint(wxCommandEvent& event) {
    // Counts the event as handled; false when a frame is already being
    // drawn further up the stack (a nested event loop).
    if (!clock_.frame_started()) return;
    // Comes after the check above: a refused nested event must not finish the frame that is still
    // being drawn further up.
    frame_finished_scope finished(clock_);
    if (!kvn_is_ready_to_render()) return;
    const bool live = event.GetString() == kvn_update_live_string;
    // Without an application object the clock counts as real time.
    const kvn_frame_begin start = timing_.begin_frame(clock_.target(), !app_ || app_->is_realtime_clock(),
                                                      config_.get(kvn_settings::performance_framerate), live);
    if (!start.draw) return;
    try {
        draw_frame();
    } catch (...) {
        // A frame that fails ends here; the next one is drawn normally.
        static kvn_caught_fault_report report("kvnGLCanvas: a frame");
        report.report_current_exception();
    }
}

void kvnGLCanvas::draw_frame() {
    // The hover hint reads the previous frame's screen rectangles.
    const auto* frame = dynamic_cast<const kvnFrame*>(GetParent());
    // A parent that is not a kvnFrame counts as having no open menu. The call must stay ahead of
    // reset_screen_rects, which drops the rectangles it reads.
    ImGui_ImplKVN_NewFrame(kvn_is_mouse_over_imgui_panel(frame && frame->is_menu_open()));
    reset_screen_rects();
    undo_group_scope frame_step(0);
    make_current();
    setup_2d_view();
    // The widget registry's top layer draws the master output among its
    // widgets, once a frame.
    draw_main_layout(config_);
    if (services_) services_->draw_kiosk_overlay();
    {
        // The braces end this scope right after ImGui has drawn, before the kiosk overlay is drawn
        // a second time on top of the panels.
        gl_foreign_paint_scope foreign(*this, kvn_layermanager::layer_count());
        imgui_render();
    }
    if (services_) services_->draw_kiosk_overlay();
    kvn_sleep_us(kvn_pacing_sleep_us(kvn_shell::engine_time_ms(), kvn_audiomanager::clock_ms()));
    swap_main_buffers();
    // The start-up's end as the operator sees it: the first frame is on the
    // display.
    if (kvn_shell::frame_counter() == kvn_shell::first_frame_number + 1) KVN_INFO("First frame drawn");
    // The further outputs follow once the main picture is presented: all are rendered first, then
    // swapped.
    if (outputs_) {
        outputs_->render();
        outputs_->swap();
    }
    // Input handled here comes after the swaps, so its effect is seen in the next frame at the
    // earliest.
    run_frame_work();
}

void kvnGLCanvas::run_frame_work() {
    if (services_) {
        services_->process_osc();
        services_->update_media_cache();
        services_->process_io_receivers();
    }
    if (auto* frame = dynamic_cast<kvnFrame*>(GetParent())) frame->per_frame_update();
}

void kvnGLCanvas::swap_main_buffers() {
    // Drawing is presented by the swap alone here: the canvas's client area
    // needs no invalidation first.
    SwapBuffers();
}

void kvnGLCanvas::setup_2d_view() {
    int height = kvn_shell::canvas_height();
    const int width = kvn_shell::canvas_width();
    // With a height of 0 the projection's top and bottom would coincide, which glOrtho rejects.
    // The corrected 1 is stored too, so other readers of the canvas size get the same value.
    if (height == 0) {
        height = 1;
        kvn_shell::set_canvas_size(width, height);
    }
    set_viewport_int(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    matrix_mode_projection();
    load_identity_matrix();
    matrix_mode_modelview();
    load_identity_matrix();
    matrix_mode_projection();
    const float units = static_cast<float>(layout_units_per_canvas_width);
    // The width always spans the same number of layout units and the height follows the
    // proportions, with the origin at the bottom left. A canvas of 1600 by 900 pixels gets a
    // height of 0.5625 times the units.
    set_ortho(0.0f, units, 0.0f, units * static_cast<float>(height) / static_cast<float>(width), -1.0f, 1.0f);
    matrix_mode_modelview();
    set_scissor_rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
}

// Creating the paint DC marks the area as painted; without it the system would keep sending paint
// events. The picture itself comes from PrePaint.
void kvnGLCanvas::OnPaint(wxPaintEvent&) { wxPaintDC validate(this); }

void kvnGLCanvas::OnSize(wxSizeEvent& event) {
    event.Skip();
    // A context cannot be relied on to become current on a window that is not on the screen.
    if (!IsShownOnScreen()) return;
    make_current();
    const wxSize client = GetClientSize();
    // The shell keeps the size in real pixels, cut to whole numbers: 801 at a scale of 1.25 is
    // 1001.25 and becomes 1001.
    const float scale = get_content_scale();
    kvn_shell::set_canvas_size(static_cast<int>(static_cast<float>(client.x) * scale),
                               static_cast<int>(static_cast<float>(client.y) * scale));
    // The width is the divisor in setup_2d_view's projection.
    if (kvn_shell::canvas_width() == 0) return;
    setup_2d_view();
    // Clears the visible buffer as well, so the old picture does not linger at the new size. The
    // back buffer must be selected again afterwards, or later frames would be drawn straight to
    // the screen.
    glDrawBuffer(GL_FRONT);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawBuffer(GL_BACK);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Left empty on purpose of the handler: it replaces the default erasing, which would flicker
// between frames.
void kvnGLCanvas::OnEraseBackground(wxEraseEvent&) {}
