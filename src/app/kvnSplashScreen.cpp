/*
 * Puts up the start-up picture and ends it along one path: the one-shot timer, a key press and a
 * mouse press all call Close, whose handler stops the timer, clears the shown flag and queues the
 * deletion. Construction registers the frame as an event filter for the whole application, and the
 * destructor takes it out again.
 */
#include "app/kvnSplashScreen.h"

#include <wx/splash.h>

#include "app/kvn_app_title.h"
#include "foundation/system/kvn_shell_state.h"

// clang-format off
wxBEGIN_EVENT_TABLE(kvnSplashScreen, wxFrame)
    EVT_TIMER(kvnSplashScreen::timer_id, kvnSplashScreen::OnNotify)
    EVT_CLOSE(kvnSplashScreen::OnCloseWindow)
wxEND_EVENT_TABLE()
// clang-format on

std::array<kvnSplashScreen::text_place, 3> kvnSplashScreen::text_layout(float u) {
    const int x = static_cast<int>(u * 120);
    const int line = static_cast<int>(u * 340);
    // Each gap is the point size of the text above plus a margin, the size being truncated first
    // just as in the table below. At u = 1 the gaps are 24 and 36, so the texts start at y = 340,
    // 364 and 400.
    const int second = static_cast<int>(u * 8 + static_cast<int>(u * 16));
    const int third = static_cast<int>(u * 12 + static_cast<int>(u * 24));
    const wxString version = wxString("Version ") + wxString::FromUTF8(std::string(kvn_version));
    return {{
        {x, line, static_cast<int>(u * 16), wxFONTWEIGHT_LIGHT, wxColour(120, 120, 120), "Kovanta"},
        {x, line + second, static_cast<int>(u * 24), wxFONTWEIGHT_BOLD, wxColour(230, 230, 230), "Scenwright"},
        {x, line + second + third, static_cast<int>(u * 16), wxFONTWEIGHT_NORMAL, wxColour(200, 200, 200), version},
    }};
}

kvnSplashScreen::kvnSplashScreen(const wxBitmap& bitmap, int splash_style, int timeout_ms, wxWindow* parent,
                                 wxWindowID id, const wxPoint& position, const wxSize& size, long frame_style)
    : wxFrame(parent, id, wxEmptyString, wxPoint(0, 0), wxSize(100, 100),
              frame_style | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR, "frame") {
    Init();
    // No other window may take the splash as its parent.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_TRANSIENT);
    splash_style_ = splash_style;
    timeout_ms_ = timeout_ms;
    picture_ = new wxSplashScreenWindow(bitmap, this, wxID_ANY, position, size, wxNO_BORDER);
    picture_->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
        painted_ = true;
        event.Skip();  // the picture window paints itself
    });
    SetClientSize(bitmap.GetWidth(), bitmap.GetHeight());
    // With both centring bits set, the parent wins.
    if (splash_style_ & centre_on_parent)
        CentreOnParent();
    else if (splash_style_ & centre_on_screen)
        CentreOnScreen();
    if (splash_style_ & close_after_timeout) {
        timer_.SetOwner(this, timer_id);
        timer_.StartOnce(timeout_ms_);
    }
    if (!(splash_style_ & kvn_splash_no_show)) Show(true);
    picture_->SetFocus();
    // Paints at once instead of waiting for the event loop.
    Update();
}

void kvnSplashScreen::Init() {
    picture_ = nullptr;
    wxEvtHandler::AddFilter(this);
    kvn_shell::set_splash_shown(true);
}

kvnSplashScreen::~kvnSplashScreen() {
    timer_.Stop();
    // The toolkit's filter list holds a plain pointer to this object, so it must leave the list
    // before it is gone.
    wxEvtHandler::RemoveFilter(this);
    kvn_shell::set_splash_shown(false);
}

int kvnSplashScreen::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN || type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN) {
        // Destroy only queues the deletion and the filter stays registered until the destructor,
        // so later presses still arrive here; the check keeps them from closing the window twice.
        if (!IsBeingDeleted()) Close(true);
    }
    return Event_Skip;
}

void kvnSplashScreen::OnNotify(wxTimerEvent&) { Close(true); }

void kvnSplashScreen::OnCloseWindow(wxCloseEvent&) {
    // A timeout firing between here and the deletion would close the window again.
    timer_.Stop();
    // Gone for the error reporter from now on, though the toolkit deletes
    // the window only when idle.
    kvn_shell::set_splash_shown(false);
    Destroy();
}
