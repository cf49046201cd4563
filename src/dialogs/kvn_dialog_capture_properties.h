// kvn_dialog_capture_properties: the property pages of a capture device: a
// small dialog (title "Properties") with one number field per setting of
// the device (its name, range and current value); "OK" hands every changed
// value to the device, "Cancel" changes nothing. A value the device refuses
// keeps the device's own.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "platform/capture/kvn_capture_device.h"

class kvn_modal_dialogs;
class wxSpinCtrl;

class kvn_dialog_capture_properties : public wxDialog {
public:
    using change_function = std::function<int(std::uint32_t id, std::int32_t value)>;

    kvn_dialog_capture_properties(wxWindow* parent, const wxString& caption, std::vector<kvn_capture_control> controls);

    // Shows the pages through dialogs and, on OK, changes what the user
    // changed through change.
    static void show_pages(wxWindow* parent, kvn_modal_dialogs& dialogs, const std::string& caption,
                           const std::vector<kvn_capture_control>& controls, const change_function& change);

    // The values the fields hold that differ from the device's.
    std::vector<std::pair<std::uint32_t, std::int32_t>> changed_values() const;
    const std::vector<wxSpinCtrl*>& fields() const { return fields_; }

private:
    std::vector<kvn_capture_control> controls_;
    std::vector<wxSpinCtrl*> fields_;
};
