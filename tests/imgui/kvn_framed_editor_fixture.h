// The editor harness with what the program's shell gives editors that draw
// route handles or scale by the display: a registered main frame, a canvas
// size and a fresh widget registry. Needs a display (run under Xvfb).
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include <wx/frame.h>

#include "foundation/system/kvn_shell_state.h"
#include "imgui/kvn_editor_harness.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_widget_test_support.h"

namespace kvn_test {

class framed_editor_test : public registry_test {
protected:
    void SetUp() override {
        ASSERT_TRUE(require_gui()) << "needs a display (run under xvfb-run)";
        registry_test::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "editors");
        kvn_shell::set_main_windows(frame_, nullptr);
        kvn_shell::set_canvas_size(640, 480);
        harness = std::make_unique<editor_harness>();
    }
    void TearDown() override {
        harness.reset();
        if (frame_) {
            kvn_shell::set_main_windows(nullptr, nullptr);
            kvn_shell::set_canvas_size(0, 0);
            frame_->Destroy();
        }
        registry_test::TearDown();
    }

    std::unique_ptr<editor_harness> harness;

private:
    wxFrame* frame_ = nullptr;
};

}  // namespace kvn_test
