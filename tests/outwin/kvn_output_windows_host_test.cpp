// The program's output window host (kvn_output_windows) with real output windows: created
// titled at the asked place and client size, listed with their geometry,
// set aside and destroyed after the new ones exist; also while the program
// is still starting up, as the stored set-up's window is made.
#include <gtest/gtest.h>

#include <memory>

#include "outwin/kvn_output_windows.h"
#include "outwin/kvn_outwin_fixture.h"

namespace {

using kvn_outwin_test::pump;

class ToolkitOutputWindowHost : public kvn_outwin_test::OutputWindowTest {};

TEST_F(ToolkitOutputWindowHost, CreatesListsAndReplacesWindows) {
    kvn_output_windows& host = windows_;
    host.create_window(130, 170, 320, 180, "Scenwright Output Window");
    pump();
    const auto& list = windows_.list();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->GetTitle(), "Scenwright Output Window");
    ASSERT_EQ(host.windows().size(), 1u);
    EXPECT_EQ(host.windows()[0].position, wxPoint(130, 170));
    EXPECT_EQ(host.windows()[0].client_size, wxSize(320, 180));

    kvn_outputwindow* old = list[0];
    host.set_windows_aside();
    EXPECT_EQ(host.window_count(), 0u);
    host.create_window(200, 100, 160, 90, "Scenwright Output Window");
    host.destroy_windows_set_aside();
    pump();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NE(list[0], old);
    EXPECT_EQ(host.windows()[0].client_size, wxSize(160, 90));
}

TEST_F(ToolkitOutputWindowHost, KeepsItsSizeWhenMadeDuringStartUp) {
    restart_startup();
    kvn_output_windows& host = windows_;
    host.create_window(130, 170, 320, 180, "Scenwright Output Window");
    pump();
    end_startup();
    ASSERT_EQ(host.window_count(), 1u);
    EXPECT_EQ(host.windows()[0].client_size, wxSize(320, 180));
}

TEST_F(ToolkitOutputWindowHost, WindowsLeftWhenTheListGoesAreDestroyedWithoutIt) {
    auto list = std::make_unique<kvn_output_windows>(services_, desktop_, adl_, proxies_);
    list->create_window(10, 10, 80, 60, "kvn outwin listed");
    list->set_windows_aside();
    list->create_window(100, 10, 80, 60, "kvn outwin listed");
    pump();
    ASSERT_EQ(list->window_count(), 1u);
    int destroyed = 0;
    for (wxWindow* window : wxTopLevelWindows) {
        if (window->GetLabel() != "kvn outwin listed") continue;
        window->Bind(wxEVT_DESTROY, [&destroyed, window](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == window) ++destroyed;
            event.Skip();
        });
    }
    list.reset();
    pump();
    EXPECT_EQ(destroyed, 2) << "the listed window and the one set aside";
}

}  // namespace
