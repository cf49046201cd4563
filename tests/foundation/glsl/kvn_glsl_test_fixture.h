// A GL window with a fresh shader program cache in a temporary home, a log
// recorder and shader texts for the GLSL program tests (under Xvfb).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/gl/kvn_gl_layer_fixture.h"
#include "foundation/glsl/kvn_shader_program_cache.h"
#include "foundation/glsl/kvn_shader_stage_set.h"
#include "foundation/report/kvn_report.h"
#include "support/kvn_test_env.h"

namespace kvn_test {

inline constexpr const char* plain_vertex = "#version 120\nvoid main() {\n    gl_Position = ftransform();\n}\n";
inline constexpr const char* red_fragment = "#version 120\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
inline constexpr const char* tint_fragment = "#version 120\nuniform vec4 tint;\nvoid main() { gl_FragColor = tint; }\n";

inline shader_stage_set stage_set(const std::string& vertex, const std::string& fragment) {
    shader_stage_set stages;
    stages.source[0] = vertex;
    stages.source[1] = fragment;
    return stages;
}

class glsl_test : public gl_layer_test {
protected:
    void SetUp() override {
        gl_layer_test::SetUp();
        // Programs of earlier tests belong to contexts that are gone.
        shader_program_cache().clear();
        reset_error_session();
        allow_error_popups();
    }
    void TearDown() override {
        shader_program_cache().clear();
        gl_layer_test::TearDown();
    }

    std::vector<std::string> errors() const { return log.texts(wxLOG_Error); }
    std::size_t cached_entries() const {
        std::size_t count = 0;
        for (const auto& [key, entries] : shader_program_cache()) count += entries.size();
        return count;
    }
    static std::filesystem::path cache_folder() { return get_shader_cache_folder().utf8_string(); }

    // A quad over the whole window with the given program bound.
    void draw_with(GLuint program) {
        draw_in_pixels();
        glUseProgram(program);
        fill(kvn_rect(0.0f, 0.0f, size, size));
        glUseProgram(0);
    }

    temp_home home;
    log_recorder log;
};

}  // namespace kvn_test
