// A main frame registered with the shell for the life of the object, for
// widget tests that set the cursor or read the DPI scale (needs a display:
// check kvn_test::require_gui first).
#pragma once
#include <wx/frame.h>

#include "foundation/kvn_shell_state.h"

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

}  // namespace kvn_test
