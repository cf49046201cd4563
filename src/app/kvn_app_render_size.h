// kvn_app_render_size: the application's render size (the output size
// settings and the first output window) as a render size source of the
// layers, the tracks, the master output and the effect renderer; 0 x 0
// while no application is attached.
//
// GUI thread only.
#pragma once
#include "clips/kvn_render_size_source.h"

class kvnApp;

class kvn_app_render_size final : public kvn_render_size_source {
public:
    std::pair<int, int> render_size() override;

    // The application asked (null: none); it must outlive the attachment.
    void attach(const kvnApp* app) { app_ = app; }

private:
    const kvnApp* app_ = nullptr;
};
