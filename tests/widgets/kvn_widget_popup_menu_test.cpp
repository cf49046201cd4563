// A widget's pop-up menu on a shown main frame: the active widget is the
// one from before the menu, whatever the menu did to it, and nothing is
// shown or changed without a main frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "foundation/system/kvn_shell_state.h"
#include "kvn_widget_test_support.h"
#include "support/kvn_test_env.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_widget_popup_menu.h"

using kvn_test::probe_widget;

namespace {

// Receives the menu's events while it is open: on opening it runs the
// test's action and closes the menu with Escape, as the user would.
class closing_handler : public wxEvtHandler {
public:
    explicit closing_handler(std::function<void()> on_open) : on_open_(std::move(on_open)) {
        Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent&) {
            ++opened;
            on_open_();
            wxUIActionSimulator().Char(WXK_ESCAPE);
        });
    }
    int opened = 0;

private:
    std::function<void()> on_open_;
};

// Handles what the display and the toolkit have waiting.
void pump() {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessPendingEvents();
}

class WidgetPopupMenu : public kvn_test::registry_test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        registry_test::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "pop-up menu test", wxPoint(50, 50), wxSize(400, 300));
        canvas_ = new wxWindow(frame_, wxID_ANY);
        frame_->Show();
        frame_->Raise();
        wxUIActionSimulator().MouseMove(frame_->GetScreenPosition() + wxPoint(100, 100));
        pump();
        active_ = std::make_unique<probe_widget>();
        other_ = std::make_unique<probe_widget>();
        registry->set_active_widget(kvn_wptr<kvn_widget>(active_.get()));
    }
    void TearDown() override {
        if (!frame_) return;
        kvn_shell::set_main_windows(nullptr, nullptr);
        frame_->Destroy();
        pump();
        other_.reset();
        active_.reset();
        registry_test::TearDown();
    }

    wxFrame* frame_ = nullptr;
    wxWindow* canvas_ = nullptr;
    std::unique_ptr<probe_widget> active_;
    std::unique_ptr<probe_widget> other_;
};

TEST_F(WidgetPopupMenu, TheActiveWidgetFromBeforeTheMenuIsBackAfterIt) {
    kvn_shell::set_main_windows(frame_, canvas_);
    closing_handler handler([&] { registry->set_active_widget(kvn_wptr<kvn_widget>(other_.get())); });
    wxMenu menu;
    menu.Append(wxID_ANY, "Item");
    show_widget_popup_menu(*registry, handler, menu);
    EXPECT_EQ(handler.opened, 1) << "the menu was shown";
    EXPECT_EQ(registry->get_active_widget().target(), active_.get());
    EXPECT_EQ(frame_->GetEventHandler(), frame_) << "the handler is off the frame again";
}

TEST_F(WidgetPopupMenu, WithoutAMainFrameNothingIsShownAndTheActiveWidgetStays) {
    closing_handler handler([] {});
    wxMenu menu;
    menu.Append(wxID_ANY, "Item");
    EXPECT_THROW(show_widget_popup_menu(*registry, handler, menu), std::logic_error);
    EXPECT_EQ(handler.opened, 0);
    EXPECT_EQ(registry->get_active_widget().target(), active_.get());
}

}  // namespace
