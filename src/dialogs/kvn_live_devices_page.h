// kvn_live_devices_page: the page "Live Devices" of the media settings: the
// options of the live inputs and the list of every live device the media
// cache found at start-up, with its opening state ("known", "unknown", or
// "fail" for a device set to known that did not open) and its capture
// size and rate. Activating a row opens the "Live Devices" dialog for it;
// OK there writes the device's size_w, size_h and fps at once and, for
// "known", opens the device through the cache. The opening states reach the
// settings when the media settings end with OK (store_opening_states).
//
// Building the page reads no setting; fill() sets the "open" box and fills
// the list. The media settings command fills and stores the other options
// with the store it holds (load_options, store_receive_options,
// store_redraw_options).
//
// Per-device settings live in "/media/live/" + the device name with every
// character outside A-Z, a-z, 0-9 as "_". NDI and Spout rows have no
// capture size of their own: the fill shows "(NDI Dynamic)" for NDI rows,
// and their dialog hides the size fields and writes no size.
//
// GUI thread only.
#pragma once
#include <wx/panel.h>

class kvn_config;
class kvn_globalmediacache;
class kvn_modal_dialogs;
class wxCheckBox;
class wxListCtrl;
class wxListEvent;

class kvn_live_devices_page : public wxPanel {
public:
    static constexpr int open_live_devices_id = 7004;
    static constexpr int device_list_id = 7005;

    // cache: the media cache whose devices are listed and opened (null: an
    // empty list). All four outlive the page.
    kvn_live_devices_page(wxWindow* parent, kvn_globalmediacache* cache, kvn_config& config,
                          kvn_modal_dialogs& dialogs);

    // "Open Live Capture Devices(r)(p)" from its setting, then the list.
    void fill();
    // The option boxes other than "Open Live Capture Devices(r)(p)" from
    // the settings.
    void load_options(kvn_config& config);
    // On OK: ndi_try_receive, ndi_receive_audio, spout_try_receive and
    // allow_yuv ...
    void store_receive_options(kvn_config& config);
    // ... and, later in the media settings' order, try_visionrgb_dma and
    // liveframe_quick_redraw.
    void store_redraw_options(kvn_config& config);
    // Every row's state as its opening_state ("known" or "unknown").
    void store_opening_states(kvn_config& config);
    // The rows from the cache's device names.
    void fill_list();

    void OnOpenLiveDevices(wxCommandEvent& event);
    void OnLiveDeviceActivated(wxListEvent& event);
    // The "Live Devices" dialog for a row, and its OK.
    void edit_row(long row);

    wxListCtrl* device_list() const { return list_; }
    wxCheckBox* open_devices_box() const { return open_devices_; }
    // The text of a cell.
    wxString cell(long row, int column) const;

private:
    kvn_globalmediacache* cache_;
    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    wxCheckBox* open_devices_ = nullptr;
    wxCheckBox* quick_redraw_ = nullptr;
    wxCheckBox* ndi_receive_ = nullptr;
    wxCheckBox* ndi_audio_ = nullptr;
    wxCheckBox* spout_receive_ = nullptr;
    wxCheckBox* allow_yuv_ = nullptr;
    wxCheckBox* direct_gma_ = nullptr;
    wxListCtrl* list_ = nullptr;
};
