// Pieces of the spin control tests: a fresh widget registry per test, a
// slider-kind widget to link, an owner that records notifications, and a
// spin control whose text, caret and screen rectangle a test can set.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include <wx/event.h>

#include "support/kvn_test_env.h"
#include "widgetkinds/sliders/kvn_spinctrl.h"
#include "widgets/kvn_widget_kind.h"
#include "widgets/kvn_widget_test_support.h"

namespace kvn_test {

class open_spinctrl : public kvn_spinctrl {
public:
    void set_text(const wxString& s, int caret) {
        text = s;
        cursor = caret;
    }
    void place(const kvn_rect& rect) { screen_rect = rect; }
    float highlight_end() const { return highlight_end_x; }
};

inline kvn_wxkeyevent spin_key(int code, bool shift = false) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = code;
    key.m_uniChar = code < WXK_START ? static_cast<wxChar>(code) : static_cast<wxChar>(WXK_NONE);
    key.m_shiftDown = shift;
    return kvn_wxkeyevent(key, kvn_wxkeyevent::character);
}

// Through the receivers, as the canvas delivers them.
inline t_eventreceiver_event_result send_key(kvn_spinctrl& spin, int code, bool shift = false) {
    return static_cast<kvn_spinctrl::key_receiver&>(spin).handle_event(spin_key(code, shift));
}
inline t_eventreceiver_event_result send_mouse(kvn_spinctrl& spin, const wxMouseEvent& event) {
    return static_cast<kvn_spinctrl::mouse_receiver&>(spin).handle_event(event);
}

class spin_test : public registry_test {
protected:
    void SetUp() override {
        registry_test::SetUp();
        slider = std::make_unique<probe_widget>(kvn_widget_kind::slider);
        slider->set_range(0.0, 100.0);
        owner = std::make_unique<listening_owner>();
        spin = std::make_unique<open_spinctrl>();
        spin->set_target(owner->self(), 5);
    }
    void TearDown() override {
        spin.reset();
        owner.reset();
        slider.reset();
        registry_test::TearDown();
    }

    // Links the slider in number mode (or time mode with 40 ms frames),
    // gives the control focus and sets its text and caret.
    void edit(const wxString& s, int caret, int mode = kvn_spinctrl::mode_number) {
        spin->link_value(slider->self(), mode, mode == kvn_spinctrl::mode_time ? 40.0f : 1.0f);
        spin->set_focus(true);
        spin->set_text(s, caret);
    }
    void press(int code, bool shift = false) { send_key(*spin, code, shift); }

    temp_home home;
    std::unique_ptr<probe_widget> slider;
    std::unique_ptr<listening_owner> owner;
    std::unique_ptr<open_spinctrl> spin;
};

}  // namespace kvn_test
