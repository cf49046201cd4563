// A main frame registered with the shell for the life of the object, for
// widget tests that set the cursor or read the DPI scale (needs a display:
// check kvn_test::require_gui first).
#pragma once
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>

#include "foundation/system/kvn_shell_state.h"
#include "support/kvn_test_env.h"

namespace kvn_test {

class main_frame_scope {
public:
    main_frame_scope() : frame_(new wxFrame(nullptr, wxID_ANY, "widget test")) {
        kvn_shell::set_main_windows(frame_, nullptr);
    }
    ~main_frame_scope() {
        kvn_shell::set_main_windows(nullptr, nullptr);
        frame_->Destroy();
    }
    main_frame_scope(const main_frame_scope&) = delete;
    main_frame_scope& operator=(const main_frame_scope&) = delete;

private:
    wxFrame* frame_;
};

// A test fixture Base whose tests also have a registered main frame; they
// fail without a display.
template <class Base>
class with_main_frame : public Base {
protected:
    void SetUp() override {
        ASSERT_TRUE(require_gui()) << "needs a display (run under xvfb-run)";
        Base::SetUp();
        frame_ = std::make_unique<main_frame_scope>();
    }
    void TearDown() override {
        if (!frame_) return;
        frame_.reset();
        Base::TearDown();
    }

private:
    std::unique_ptr<main_frame_scope> frame_;
};

}  // namespace kvn_test
