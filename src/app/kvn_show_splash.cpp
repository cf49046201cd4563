#include "app/kvn_show_splash.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/region.h>

#include <chrono>
#include <thread>

#include "app/kvnSplashScreen.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/system/kvn_shell_state.h"

namespace {

// The picture at the primary display's scale; u: the factor applied.
wxBitmap scaled_for_display(const wxBitmap& picture, float* u) {
    const wxSize scaled = wxWindow::FromDIP(picture.GetSize(), nullptr);
    *u = static_cast<float>(scaled.GetWidth()) / static_cast<float>(picture.GetWidth());
    if (scaled == picture.GetSize()) return picture;
    wxImage image = picture.ConvertToImage();
    image.Rescale(scaled.GetWidth(), scaled.GetHeight(), wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

void draw_texts(wxBitmap& picture, float u) {
    wxMemoryDC dc(picture);
    for (const kvnSplashScreen::text_place& place : kvnSplashScreen::text_layout(u)) {
        dc.SetTextForeground(place.colour);
        dc.SetFont(wxFont(place.point_size, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, place.weight, false));
        dc.DrawText(place.text, place.x, place.y);
    }
    dc.SelectObject(wxNullBitmap);
}

// Processes pending events until the splash has been painted, or the wait
// is over; once without a splash. A window manager maps the shown splash
// only after a round trip of its own, and the start-up's steps that follow
// handle no events: a single pass could miss the map, leaving the splash
// blank until the start-up was over.
void paint_now(const kvnSplashScreen* splash) {
    if (!wxTheApp) return;
    using clock = std::chrono::steady_clock;
    const clock::time_point end = clock::now() + std::chrono::milliseconds(kvn_splash_paint_wait_ms);
    wxTheApp->Yield(true);
    while (splash && !splash->painted() && clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        wxTheApp->Yield(true);
    }
}

}  // namespace

kvnSplashScreen* kvn_show_splash(kvn_config& config, const wxString& folder) {
    kvnSplashScreen* splash = nullptr;
    if (!config.get(kvn_settings::windows_misc_showsplash)) return nullptr;
    const wxString path = folder + wxFILE_SEP_PATH + kvn_splash_picture_name;
    wxBitmap picture;
    bool loaded = false;
    if (wxFileName::FileExists(path)) {
        const wxLogNull quiet;  // an unreadable picture is no fault of the operator's
        loaded = picture.LoadFile(path, wxBITMAP_TYPE_BMP) && picture.IsOk();
    }
    if (loaded) {
        float u = 1.0f;
        picture = scaled_for_display(picture, &u);
        draw_texts(picture, u);
        picture.SetMask(new wxMask(picture, *wxBLACK));
        const wxRegion region(picture);
        splash = new kvnSplashScreen(picture,
                                     kvnSplashScreen::centre_on_screen | kvnSplashScreen::close_after_timeout |
                                         kvnSplashScreen::kvn_splash_no_show,
                                     kvn_splash_timeout_ms, nullptr, kvn_shell::splash_window_id, wxDefaultPosition,
                                     wxDefaultSize, wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_SHAPED);
        if (region.IsEmpty())
            splash->SetShape(wxRegion());
        else
            splash->SetShape(region);
        splash->Show(true);
    }
    paint_now(splash);
    return splash;
}
