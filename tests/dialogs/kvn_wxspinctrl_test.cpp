// The expression field of the window settings: typed arithmetic becomes the
// field's whole-number value, clamped into its range; a rejected text shows
// the parser's message and restores the last accepted value.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>

#include "dialogs/kvn_wxspinctrl.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

// The fixture gives each test its own config, scripted dialogs and parent frame. The tests create
// fields with a plain new and never delete them, because a wxWidgets parent deletes its child
// windows.
class WxSpinCtrlExpression : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns here, so frame stays null; TearDown still runs after a skip, which is
        // why it tests the pointer.
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        frame = new wxFrame(nullptr, wxID_ANY, "spin");
    }
    void TearDown() override {
        if (frame) frame->Destroy();
    }

    kvn_test::scratch_config config;
    kvn_test::fake_modal_dialogs dialogs;
    wxFrame* frame = nullptr;
};

TEST_F(WxSpinCtrlExpression, TypedExpressionsBecomeTheCutAndClampedValue) {
    struct row {
        const char* typed;
        int minimum, maximum, before, after;
    };
    const row rows[] = {
        {"1920*2", 0, 10000, 480, 3840},                                 // evaluated
        {"10/3", 0, 10000, 480, 3},                                      // the fraction cut off
        {"-2.7", -180, 180, 0, -2},                                      // cut toward zero, not down
        {"5000*5", 0, 10000, 480, 10000},                                // clamped into the range
        {"1080/2+10", 1, 10000, 270, 550}, {"1/0", 0, 10000, 480, 480},  // no finite value: the last one stays
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        auto* field = new kvn_wxspinctrl(frame, dialogs, *config, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                         wxDefaultSize, 0, r.minimum, r.maximum, r.before);
        field->SetValue(wxString(r.typed));
        // Called directly, so the test needs no focus change or key event to trigger the
        // evaluation.
        field->evaluate_text();
        EXPECT_EQ(field->GetValue(), r.after);
        // Number and text are checked separately: 5000*5 gives 25000, and both must end at 10000
        // instead of leaving the typed text on show.
        EXPECT_EQ(field->text_field()->GetValue(), wxString::Format("%d", r.after));
    }
    // Clamping and even 1/0 stay silent; a box is expected just for text the parser rejects.
    EXPECT_TRUE(dialogs.boxes().empty());
}

TEST_F(WxSpinCtrlExpression, RejectedTextShowsTheParserMessageAndRestoresTheLastValue) {
    auto* field = new kvn_wxspinctrl(frame, dialogs, *config, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     0, 0, 10000, 480);
    // An accepted 3840 comes first, so the restore can be told from a return to the initial 480.
    field->SetValue(wxString("1920*2"));
    field->evaluate_text();
    field->SetValue(wxString("abc"));
    field->evaluate_text();
    EXPECT_EQ(field->GetValue(), 3840);
    EXPECT_EQ(field->text_field()->GetValue(), "3840");
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_FALSE(dialogs.boxes()[0].message.empty());
    EXPECT_EQ(dialogs.boxes()[0].style, wxOK);
    EXPECT_EQ(dialogs.boxes()[0].parent, nullptr);
}

TEST_F(WxSpinCtrlExpression, StoredValuesOutsideTheRangeAreClamped) {
    auto* field = new kvn_wxspinctrl(frame, dialogs, *config, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     0, 8, 16, 8);
    // The integer overload clamps at once, without evaluate_text(): 4 rises to the minimum 8, and
    // 40 below drops to 16.
    field->SetValue(4);
    EXPECT_EQ(field->GetValue(), 8);
    field->SetValue(40);
    EXPECT_EQ(field->GetValue(), 16);
}

}  // namespace
