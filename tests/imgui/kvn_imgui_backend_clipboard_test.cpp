// ImGui's clipboard over the system clipboard: a round trip in UTF-8 and the
// last text read when the clipboard holds none.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <wx/app.h>

#include <wx/clipbrd.h>

#include "imgui/backend/kvn_imgui_backend.h"
#include "support/kvn_test_env.h"

namespace {

class ImGuiClipboard : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)"; }
    void TearDown() override { empty_clipboard(); }

    static void empty_clipboard() {
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
        settle();
    }

    // Lets the display server's selection events of a change arrive before
    // the next read, as they would between two user actions.
    static void settle() {
        for (int i = 0; i < 10; ++i) {
            while (wxTheApp->Pending()) wxTheApp->Dispatch();
            wxTheApp->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

TEST_F(ImGuiClipboard, RoundTripKeepsUtf8AndAnEmptyClipboardGivesTheLastRead) {
    const std::string text = "Grüße \xE2\x9C\x93 clip \xF0\x9F\x8E\xAC";
    imgui_wx_set_clipboard_text(nullptr, text.c_str());
    settle();
    EXPECT_EQ(std::string(imgui_wx_get_clipboard_text(nullptr)), text);

    // Text placed by another writer is read as it stands.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8("caf\xC3\xA9")));
    wxTheClipboard->Close();
    settle();
    EXPECT_EQ(std::string(imgui_wx_get_clipboard_text(nullptr)), "caf\xC3\xA9");

    empty_clipboard();
    EXPECT_EQ(std::string(imgui_wx_get_clipboard_text(nullptr)), "caf\xC3\xA9") << "the previous paste again";

    imgui_wx_set_clipboard_text(nullptr, "");
    settle();
    EXPECT_EQ(std::string(imgui_wx_get_clipboard_text(nullptr)), "");
}

}  // namespace
