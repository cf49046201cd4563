// Modal dialogs whose program dialogs are answered by a test's hand: the
// action sets the dialog's controls as a user would and gives the code the
// dialog ends with. Message boxes and everything else is answered as fake_modal_dialogs does.
// when_shown_modally acts on a dialog that the toolkit really shows.
#pragma once
#include <functional>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>

#include "foundation/files/kvn_fake_modal_dialogs.h"

namespace kvn_test {

class answering_dialogs : public fake_modal_dialogs {
public:
    explicit answering_dialogs(std::function<int(wxDialog&)> action = {}) : action_(std::move(action)) {}

    int show_modal_dialog(wxDialog& dialog) override {
        if (auto* box = dynamic_cast<kvn_messagebox_dialog*>(&dialog)) return answer_message_box(*box);
        fake_modal_dialogs::show_modal_dialog(dialog);  // counted
        return action_ ? action_(dialog) : wxID_CANCEL;
    }

private:
    std::function<int(wxDialog&)> action_;
};

// Runs action on the first dialog of type T once it runs modally (queued
// again until then).
template <typename T>
void when_shown_modally(std::function<void(T&)> action) {
    wxTheApp->CallAfter([action] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<T*>(window); dialog && dialog->IsModal()) {
                action(*dialog);
                return;
            }
        when_shown_modally<T>(action);
    });
}

}  // namespace kvn_test
