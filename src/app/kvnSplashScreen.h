// kvnSplashScreen: the splash window of the start-up: a borderless,
// always-on-top frame shaped by its picture (pure black is see-through)
// that shows the product name, edition and version. It closes itself after
// its timeout, or at the first key press or mouse-button press anywhere in
// the application (it is the application's event filter while it lives;
// the event itself goes on unchanged). Nobody takes it as parent. While it
// exists it carries the splash window id, which is how the rest of the
// program asks whether it is shown (kvn_shell::is_splash_shown).
//
// GUI thread only. The toolkit owns the window; it destroys itself.
#pragma once
#include <array>

#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/timer.h>

class wxSplashScreenWindow;

class kvnSplashScreen : public wxFrame, public wxEventFilter {
public:
    // Bits of the splash style.
    enum : int {
        centre_on_parent = 1,
        centre_on_screen = 2,
        close_after_timeout = 4,
        kvn_splash_no_show = 8,
    };
    static constexpr int timer_id = 9999;

    // One text drawn onto the picture: its baseline-free top-left corner,
    // point size, weight and colour.
    struct text_place {
        int x, y, point_size;
        wxFontWeight weight;
        wxColour colour;
        wxString text;
    };
    // The product name, edition and version at the display scale u
    // (1 on an unscaled display).
    static std::array<text_place, 3> text_layout(float u);

    kvnSplashScreen(const wxBitmap& bitmap, int splash_style, int timeout_ms, wxWindow* parent, wxWindowID id,
                    const wxPoint& position, const wxSize& size, long frame_style);
    ~kvnSplashScreen() override;

    // Closes the splash on a key press or a left, middle or right button
    // press; always lets the event go on.
    int FilterEvent(wxEvent& event) override;

    wxTimer& timer() { return timer_; }
    wxSplashScreenWindow* picture_window() const { return picture_; }
    // The picture has been painted on the display at least once.
    bool painted() const { return painted_; }

private:
    void Init();
    void OnNotify(wxTimerEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    int splash_style_ = 0;
    int timeout_ms_ = 0;
    wxSplashScreenWindow* picture_ = nullptr;
    bool painted_ = false;
    wxTimer timer_;

    wxDECLARE_EVENT_TABLE();
};
