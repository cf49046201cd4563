// What the GL benchmarks share: a small toolkit window with a GL 3.2
// compatibility context made current (GLEW initialised), full-size RGBA8
// textures, empty or holding a gradient pattern of their own, programs
// built through proxies, and the median of the runs.
// Needs the toolkit started (start_bench_toolkit) and a display (run under
// Xvfb).
#pragma once
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>

#include "foundation/glsl/kvn_glslproxy.h"

// The benchmark library takes its arguments, then the toolkit starts; false
// (said on standard error) without a display.
inline bool start_bench_toolkit(int& argc, char** argv, const char* bench_name) {
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "%s: no display (run under xvfb-run)\n", bench_name);
        return false;
    }
    wxTheApp->CallOnInit();
    return true;
}

struct bench_gl_window {
    wxFrame* frame = nullptr;
    wxGLCanvas* canvas = nullptr;
    std::unique_ptr<wxGLContext> context;

    // False without a usable context.
    bool open(const char* title) {
        frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(0, 0), wxSize(200, 150));
        wxGLAttributes display;
        display.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
        wxGLContextAttrs attributes;
        attributes.PlatformDefaults().CompatibilityProfile().OGLVersion(3, 2).EndList();
        canvas = new wxGLCanvas(frame, display, wxID_ANY, wxDefaultPosition, wxSize(200, 150));
        frame->Show();
        for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
        context = std::make_unique<wxGLContext>(canvas, nullptr, &attributes);
        if (!context->IsOK() || !context->SetCurrent(*canvas)) return false;
        glewExperimental = GL_TRUE;
        return glewInit() == GLEW_OK;
    }
    void close() {
        context.reset();
        if (frame) frame->Destroy();
        wxTheApp->Yield(true);
    }
};

// A linear, clamped RGBA8 texture of width x height (texels: none or
// width x height x 4 bytes).
inline GLuint make_bench_texture(int width, int height, const unsigned char* texels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return texture;
}

// Pattern number i: a gradient of its own with alpha from 0.5 to 1.
inline GLuint make_bench_gradient_texture(int width, int height, int i) {
    std::vector<unsigned char> texels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* texel = &texels[(static_cast<std::size_t>(y) * width + x) * 4];
            texel[0] = static_cast<unsigned char>((x * 255 / width + i * 31) & 0xff);
            texel[1] = static_cast<unsigned char>((y * 255 / height + i * 67) & 0xff);
            texel[2] = static_cast<unsigned char>(((x ^ y) + i * 13) & 0xff);
            texel[3] = static_cast<unsigned char>(128 + ((x + y + i * 17) & 0x7f));
        }
    }
    return make_bench_texture(width, height, texels.data());
}

// Builds a program as the program's own code does, through a proxy that
// proxies keeps (a failure is reported by the proxy); 0 when it fails.
inline GLuint build_bench_program(std::vector<std::unique_ptr<kvn_glslproxy>>& proxies, const std::string& vertex,
                                  const std::string& fragment, const char* name) {
    shader_stage_set stages;
    stages.source[0] = vertex;
    stages.source[1] = fragment;
    proxies.push_back(std::make_unique<kvn_glslproxy>());
    proxies.back()->compileProgram(name, stages);
    return proxies.back()->get_program();
}

inline double bench_median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}
