// The program's side of what the output windows need: the main canvas's
// pixel format, shared context and key handlers, and the application's
// icon, output cursor and render size, the master output's texture, the
// settings store and the modal dialogs.
//
// GUI thread only.
#pragma once
#include "outwin/kvn_output_window_services.h"

class kvnApp;
class kvnGLCanvas;
class kvn_master_output_wiring;

class kvn_app_output_window_services : public kvn_output_window_services {
public:
    // The application, the master output's wiring, the settings store and
    // the modal dialogs outlive the services.
    kvn_app_output_window_services(kvnApp& app, const kvn_master_output_wiring& master_output, kvn_config& config,
                                   kvn_modal_dialogs& dialogs)
        : app_(app), master_output_(master_output), config_(config), dialogs_(dialogs) {}

    wxGLAttributes pixel_format() override;
    wxGLContext& shared_gl_context(wxGLCanvas& canvas) override;
    void make_main_canvas_current() override;
    void release_current_gl_context() override;
    void key_down(wxKeyEvent& event) override;
    void key_up(wxKeyEvent& event) override;
    wxIcon icon() override;
    wxCursor output_cursor() override;
    wxSize render_size() override;
    void bind_output_texture(bool final_output) override;
    kvn_config& config() override { return config_; }
    // The program's modal dialogs.
    kvn_modal_dialogs& modal_dialogs() override { return dialogs_; }

private:
    // The application's main canvas while it exists.
    kvnGLCanvas* main_canvas() const;

    kvnApp& app_;
    const kvn_master_output_wiring& master_output_;
    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
};
