// The kiosk dialog and the settings password it checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include <unistd.h>

#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "dialogs/kvn_dialog_kioskmode.h"
#include "dialogs/kvn_settings_password.h"
#include "kvn_editor_fixture.h"
#include "support/kvn_test_working_folder.h"

namespace {

namespace fs = std::filesystem;

// A working folder with or without a password file.
class password_folder {
public:
    explicit password_folder(const std::optional<std::string>& contents)
        : folder_(fs::temp_directory_path() / ("kvn_kiosk_" + std::to_string(::getpid()))) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        if (contents) kvn_test::write_file(folder_ / "password.txt", *contents);
        cwd_.emplace(folder_);
    }
    ~password_folder() {
        cwd_.reset();
        fs::remove_all(folder_);
    }
    password_folder(const password_folder&) = delete;
    password_folder& operator=(const password_folder&) = delete;

private:
    fs::path folder_;
    std::optional<kvn_test::scoped_cwd> cwd_;
};

TEST(SettingsPassword, PassesWithoutAFileElseOnlyTheTrimmedFirstLine) {
    struct check_case {
        std::optional<std::string> file;
        const char* typed;
        bool passes;
    };
    for (const check_case& c :
         {check_case{std::nullopt, "", true}, check_case{std::nullopt, "any", true},
          check_case{" \tsecret \t\nsecond line\n", "secret", true},
          check_case{" \tsecret \t\nsecond line\n", "second line", false},
          check_case{" \tsecret \t\nsecond line\n", " secret", false}, check_case{"secret", "secret", true},
          check_case{"secret", "Secret", false}, check_case{"  \t\nsecret\n", "", false}, check_case{"", "", false}}) {
        SCOPED_TRACE(testing::Message() << "file " << (c.file ? "\"" + *c.file + "\"" : "none") << ", typed \""
                                        << c.typed << "\"");
        const password_folder folder(c.file);
        EXPECT_EQ(kvn_settings_password_accepts(c.typed), c.passes);
    }
}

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
    const password_folder folder(std::string("secret\n"));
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
