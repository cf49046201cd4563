// ImGui's clipboard over the system clipboard. A clipboard that cannot be
// opened or holds no text is left alone: the getter answers the text of its
// last successful read again.
#include <string>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "imgui/backend/kvn_imgui_backend.h"

namespace {

// The last text read, as UTF-8; the getter hands out its address, valid
// until the next call.
std::string& last_clipboard_text() {
    static std::string text;
    return text;
}

bool clipboard_offers_text() {
    return wxTheClipboard->IsSupported(wxDataFormat(wxDF_UNICODETEXT)) ||
           wxTheClipboard->IsSupported(wxDataFormat(wxDF_TEXT));
}

}  // namespace

const char* imgui_wx_get_clipboard_text(void*) {
    std::string& text = last_clipboard_text();
    if (wxTheClipboard->Open()) {
        if (clipboard_offers_text()) {
            wxTextDataObject data;
            if (wxTheClipboard->GetData(data)) text = data.GetText().utf8_string();
        }
        wxTheClipboard->Close();
    }
    return text.c_str();
}

void imgui_wx_set_clipboard_text(void*, const char* text) {
    if (!text) return;
    if (!wxTheClipboard->Open()) return;
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    wxTheClipboard->Close();
}
