// Installing and removing the toolkit backend, and the stand-ins for
// detached ImGui windows, which this build never creates.
#include <stdexcept>
#include <utility>

#include <wx/cursor.h>
#include <wx/defs.h>
#include <wx/window.h>

#include "imgui/backend/kvn_imgui_backend.h"
#include "imgui/backend/kvn_imgui_backend_data.h"

// Ties one heap-allocated record to the current ImGui context. Installation copies this table into
// ImGui's key map, hooks up the clipboard and stores the record in the IO's platform user data,
// where the input, time and event functions find it again through imgui_wx_backend_data. Shutdown
// needs the same context still current, because the record is reachable only through it.
const std::array<t_imgui_wx_key_mapping, 19> imgui_wx_key_table = {{
    {ImGuiKey_Tab, WXK_TAB},
    {ImGuiKey_LeftArrow, WXK_LEFT},
    {ImGuiKey_RightArrow, WXK_RIGHT},
    {ImGuiKey_UpArrow, WXK_UP},
    {ImGuiKey_DownArrow, WXK_DOWN},
    {ImGuiKey_PageUp, WXK_PAGEUP},
    {ImGuiKey_PageDown, WXK_PAGEDOWN},
    {ImGuiKey_Home, WXK_HOME},
    {ImGuiKey_End, WXK_END},
    {ImGuiKey_Delete, WXK_DELETE},
    {ImGuiKey_Backspace, WXK_BACK},
    {ImGuiKey_Enter, WXK_RETURN},
    {ImGuiKey_Escape, WXK_ESCAPE},
    {ImGuiKey_A, 'A'},
    {ImGuiKey_C, 'C'},
    {ImGuiKey_V, 'V'},
    {ImGuiKey_X, 'X'},
    {ImGuiKey_Y, 'Y'},
    {ImGuiKey_Z, 'Z'},
}};

namespace {

constexpr const char* backend_name = "imgui_impl_wxwidgets_vvv";

// Stock cursor per ImGuiMouseCursor, Arrow .. NotAllowed. Text input takes
// the character cursor, not the I-beam.
constexpr std::array<wxStockCursor, ImGuiMouseCursor_COUNT> stock_cursors = {
    wxCURSOR_ARROW,    wxCURSOR_CHAR,     wxCURSOR_SIZING, wxCURSOR_SIZENS,   wxCURSOR_SIZEWE,
    wxCURSOR_SIZENESW, wxCURSOR_SIZENWSE, wxCURSOR_HAND,   wxCURSOR_NO_ENTRY,
};

}  // namespace

t_imgui_wx_backend_data* imgui_wx_backend_data() {
    // ImGui::GetIO needs a current context, so this test has to come first; callers can then treat
    // a null result as "do nothing".
    if (!ImGui::GetCurrentContext()) return nullptr;
    return static_cast<t_imgui_wx_backend_data*>(ImGui::GetIO().BackendPlatformUserData);
}

void imgui_wx_backend_init(wxWindow* main_canvas, t_imgui_toolkit_input_reader read_input) {
    if (!ImGui::GetCurrentContext()) throw std::logic_error("imgui_wx_backend_init: no ImGui context");
    // A second installation would overwrite the only pointer to the first record, losing its
    // queued events and leaking its cursors.
    if (imgui_wx_backend_data()) throw std::logic_error("imgui_wx_backend_init: the backend is already installed");
    ImGuiIO& io = ImGui::GetIO();
    for (const auto& [imgui_key, key_code] : imgui_wx_key_table) io.KeyMap[imgui_key] = key_code;

    io.GetClipboardTextFn = imgui_wx_get_clipboard_text;
    io.SetClipboardTextFn = imgui_wx_set_clipboard_text;
    io.ClipboardUserData = nullptr;

    // Allocated with ImGui's allocator, so it must be freed with IM_DELETE, as the shutdown does.
    auto* data = IM_NEW(t_imgui_wx_backend_data)();
    io.BackendPlatformUserData = data;
    io.BackendPlatformName = backend_name;
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors | ImGuiBackendFlags_HasSetMousePos;
    data->main_canvas = main_canvas;
    data->read_input = std::move(read_input);

    // The index is the ImGuiMouseCursor value itself, so the order of stock_cursors decides which
    // cursor a request gets: index 0 is the arrow.
    for (std::size_t i = 0; i < stock_cursors.size(); ++i)
        data->cursors[i] = std::make_unique<wxCursor>(stock_cursors[i]);
}

void imgui_wx_backend_shutdown() {
    t_imgui_wx_backend_data* data = imgui_wx_backend_data();
    if (!data) return;
    for (auto& cursor : data->cursors) cursor.reset();
    ImGuiIO& io = ImGui::GetIO();
    io.BackendPlatformName = nullptr;
    // Cleared before the record is freed, so that later lookups answer null instead of a dangling
    // pointer and the backend can be installed again.
    io.BackendPlatformUserData = nullptr;
    IM_DELETE(data);
}

bool imgui_platform_window_active() { return false; }

void imgui_platform_windows_toggle(bool) {}
