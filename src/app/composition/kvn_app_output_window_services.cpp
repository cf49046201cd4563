/*
 * Passes the output windows' requests on to the main canvas, the application, the GL context
 * functions and the master output. Key events go to the main canvas's own handlers, so a key
 * pressed in an output window acts as it does in the main one.
 */
#include "app/composition/kvn_app_output_window_services.h"

#include <wx/event.h>

#include "app/composition/kvn_master_output_wiring.h"
#include "app/kvnApp.h"
#include "app/kvnFrame.h"
#include "app/kvnGLCanvas.h"
#include "app/kvn_main_canvas_current.h"
#include "app/kvn_shared_gl_context.h"

wxGLAttributes kvn_app_output_window_services::pixel_format() { return kvnGLCanvas::pixel_format(); }

wxGLContext& kvn_app_output_window_services::shared_gl_context(wxGLCanvas& canvas) {
    return kvn_shared_gl_context(canvas);
}

void kvn_app_output_window_services::make_main_canvas_current() { kvn_make_main_canvas_current(); }

// The leading :: picks the free function; without it the method would call itself without end.
void kvn_app_output_window_services::release_current_gl_context() { ::release_current_gl_context(); }

kvnGLCanvas* kvn_app_output_window_services::main_canvas() const {
    return app_.main_frame() ? app_.main_frame()->canvas() : nullptr;
}

// With no canvas the event is skipped, so wxWidgets goes on looking for another handler; otherwise
// it would end here unhandled. key_up does the same.
void kvn_app_output_window_services::key_down(wxKeyEvent& event) {
    if (kvnGLCanvas* canvas = main_canvas())
        canvas->OnKeyDown(event);
    else
        event.Skip();
}

void kvn_app_output_window_services::key_up(wxKeyEvent& event) {
    if (kvnGLCanvas* canvas = main_canvas())
        canvas->OnKeyUp(event);
    else
        event.Skip();
}

wxIcon kvn_app_output_window_services::icon() { return app_.icon(); }

wxCursor kvn_app_output_window_services::output_cursor() { return app_.output_cursor(); }

wxSize kvn_app_output_window_services::render_size() { return app_.get_render_size(); }

void kvn_app_output_window_services::bind_output_texture(bool final_output) {
    master_output_.bind_output_texture(final_output);
}
