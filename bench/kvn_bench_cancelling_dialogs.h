// Modal dialogs for benchmarks: every dialog is cancelled at once, so no
// measured path ever waits for a user.
#pragma once
#include <wx/defs.h>

#include <optional>

#include "foundation/desktop/kvn_modal_dialogs.h"

class kvn_bench_cancelling_dialogs final : public kvn_modal_dialogs {
public:
    kvn_file_dialog_answer show_file_dialog(wxWindow*, const kvn_file_dialog_request&) override { return {}; }
    int show_message_box(wxWindow*, const wxString&, const wxString&, long, const wxPoint&) override {
        return wxID_CANCEL;
    }
    std::optional<wxString> show_text_entry(wxWindow*, const wxString&, const wxString&, const wxString&,
                                            long) override {
        return std::nullopt;
    }
    int show_modal_dialog(wxDialog&) override { return wxID_CANCEL; }
};
