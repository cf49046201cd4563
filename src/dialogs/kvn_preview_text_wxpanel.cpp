/*
 * Paints a sample of the configured text. A paint clears the panel, renders the sample through
 * kvn_cachedtext and places the resulting bitmap by alignment and offset. OnPaint() supplies only
 * the device context and the client size, so draw() works for another wxDC and area as well.
 */
#include "dialogs/kvn_preview_text_wxpanel.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <cstdint>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "media/cache/kvn_cachedtext.h"

wxBEGIN_EVENT_TABLE(kvn_preview_text_wxpanel, wxPanel)
    EVT_PAINT(kvn_preview_text_wxpanel::OnPaint)
wxEND_EVENT_TABLE()

kvn_preview_text_wxpanel::kvn_preview_text_wxpanel(wxWindow* parent, kvn_config& config, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER), config_(config) {}

wxString kvn_preview_text_wxpanel::sample_text(const wxFont& font) {
    return font.GetFaceName() + " " + wxString::Format("%d", font.GetPointSize()) + "pt";
}

wxPoint kvn_preview_text_wxpanel::sample_position(const wxSize& panel, const wxSize& bitmap, int horizontal,
                                                  int vertical, const wxPoint& offset) {
    // The spare space is negative when the bitmap is larger than the panel: 300 wide in 200,
    // centred, gives -100 / 2 = -50, which cuts both sides equally.
    const int spare_x = panel.GetWidth() - bitmap.GetWidth();
    const int spare_y = panel.GetHeight() - bitmap.GetHeight();
    int x = 0;
    if (horizontal == 1) x = spare_x / 2;
    if (horizontal == 2) x = spare_x;
    int y = 0;
    // The codes differ from the horizontal ones: here 1 is the far edge and 2 the middle.
    if (vertical == 1) y = spare_y;
    if (vertical == 2) y = spare_y / 2;
    return wxPoint(x + offset.x, y + offset.y);
}

void kvn_preview_text_wxpanel::OnPaint(wxPaintEvent&) {
    // A paint handler must create a wxPaintDC even when nothing gets drawn; on Windows the area
    // would otherwise stay invalid and be painted again and again.
    wxPaintDC dc(this);
    draw(dc, GetClientSize());
}

void kvn_preview_text_wxpanel::draw(wxDC& dc, const wxSize& panel) {
    namespace s = kvn_settings;
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();

    wxString text = sample_text(kvn_cachedtext::default_font(config_));
    kvn_cachedtext renderer(config_, [panel] { return panel; });
    wxMemoryDC memory;
    std::uint64_t pixel_count = 0;
    int width = 0;
    int height = 0;
    const wxBitmap bitmap = renderer.render_text_bitmap(memory, text, pixel_count, width, height);
    // The bitmap has to leave the memory DC before another DC may draw it.
    memory.SelectObject(wxNullBitmap);
    if (!bitmap.IsOk()) return;
    const wxPoint offset(config_.get(s::media_text_text_anchorh), config_.get(s::media_text_text_anchorv));
    const wxPoint at = sample_position(panel, wxSize(width, height), config_.get(s::media_text_text_halignment),
                                       config_.get(s::media_text_text_valignment), offset);
    dc.DrawBitmap(bitmap, at, false);
}
