// The kiosk dialog, which ends kiosk mode only with the settings password.
#include <gtest/gtest.h>

#include <functional>

#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "dialogs/kvn_dialog_kioskmode.h"
#include "foundation/config/kvn_password_record.h"
#include "kvn_editor_fixture.h"

namespace {

class EditorKioskDialog : public kvn_editor_test::editor_test {};

// The modal kiosk dialog once it runs: the action gets it (queued again
// until the dialog is up).
void when_kiosk_dialog_shows(const std::function<void(kvn_dialog_kioskmode&)>& action) {
    wxTheApp->CallAfter([action] {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<kvn_dialog_kioskmode*>(window);
            if (dialog && dialog->IsModal()) {
                action(*dialog);
                return;
            }
        }
        when_kiosk_dialog_shows(action);
    });
}

TEST_F(EditorKioskDialog, TheDialogEndsKioskModeOnlyWithTheSettingsPassword) {
    ASSERT_TRUE(kvn_password_record::of_user().store("secret"));  // in the fixture's home
    kvn_editor& editor = make_editor();
    editor.enter_kiosk_mode();
    struct attempt {
        const char* typed;
        bool kiosk_after;
    };
    for (const attempt a : {attempt{"wrong", true}, attempt{"", true}, attempt{"secret", false}}) {
        SCOPED_TRACE(testing::Message() << "typed \"" << a.typed << "\"");
        wxString title;
        when_kiosk_dialog_shows([&title, typed = a.typed](kvn_dialog_kioskmode& dialog) {
            title = dialog.GetTitle();
            dialog.password_field()->SetValue(typed);
            dialog.end_kiosk_mode();
        });
        editor.receive_notification(t_widget_notification{1.0f, 0.0f, 0.0f, 1.0f});
        EXPECT_EQ(title, "Kiosk Mode");
        EXPECT_EQ(editor.is_kiosk_mode(), a.kiosk_after);
    }
}

}  // namespace
