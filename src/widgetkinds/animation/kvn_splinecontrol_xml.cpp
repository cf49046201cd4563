// kvn_splinecontrol: the "SplineCurve" element, the undo states and the
// curve files.
#include <exception>
#include <string>

#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/files/kvn_file_replacement.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/xml/kvn_xml_document_reader.h"
#include "widgetkinds/animation/kvn_splinecontrol.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"

namespace {

constexpr const char* spline_element = "SplineCurve";
// Doubles as a marker: load_curve_element() compares the parent's name with it to tell an undo
// step from any other load.
constexpr const char* spline_undo_element = "KVN_SPLINECONTROL_UNDO_STATE";
constexpr const char* spline_export_element = "SplineCurveExport";
// The largest curve file read.
constexpr std::size_t max_curve_file_bytes = std::size_t{16} << 20;

// Supplies the load mode for undo states and curve files, where no caller passes one. It is taken
// once per load, so all pivots of that load get the same number.
std::int32_t spline_load_mode_now() { return static_cast<std::int32_t>(kvn_shell::engine_time_ms()); }

// The selection is shared by all curves, so a pivot is deselected before it goes to the registry's
// removal queue; otherwise it would still count as selected. Empty pointers are skipped, and
// without a registry the pivots are only deselected.
void spline_remove_pivots(const std::vector<kvn_wptr<kvn_pivot>>& doomed) {
    kvn_widgetregistry* registry = kvn_app_context::current().registry();
    for (const auto& pivot : doomed) {
        if (!pivot) continue;
        kvn_pivot::set_selected(pivot.target(), false);
        if (registry) registry->queue_top_layer_removal(kvn_wptr<kvn_widget>(pivot.target()));
    }
}

}  // namespace

// Pivots are written in their order in the vector, the order in which read_pivots() takes them
// back. InsertEndChild() stores a copy, so the element must be complete before that call.
void kvn_splinecontrol::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement curve(spline_element);
    curve.SetAttribute("Curvetype", curve_type);
    for (const auto& pivot : pivots) pivot->store_xml(&curve);
    parent->InsertEndChild(curve);
}

// Returns the new pivots without assigning them to the curve, so the caller can still keep the old
// ones. If one fails to load, those made so far are removed and the exception goes on to
// load_xml().
std::vector<kvn_wptr<kvn_pivot>> kvn_splinecontrol::read_pivots(const TiXmlElement& curve, std::int32_t load_mode) {
    std::vector<kvn_wptr<kvn_pivot>> loaded;
    std::size_t skipped = 0;
    try {
        for (const TiXmlElement* element = curve.FirstChildElement("Pivot"); element;
             element = element->NextSiblingElement()) {
            if (loaded.size() >= pivot_limit) {
                // Elements beyond the limit are counted rather than reported singly, which gives
                // one message for the whole curve.
                ++skipped;
                continue;
            }
            // The pivot joins the list before it loads, so if its own load_xml() throws, the
            // handler below removes it too.
            loaded.push_back(create_pivot());
            loaded.back()->load_xml(element, load_mode);
        }
    } catch (...) {
        spline_remove_pivots(loaded);
        throw;
    }
    if (skipped > 0)
        KVN_INFO("V021: Curve holds more than " + std::to_string(pivot_limit) + " pivots; " + std::to_string(skipped) +
                 " skipped.");
    return loaded;
}

void kvn_splinecontrol::load_curve_element(const TiXmlElement& node, const TiXmlElement& curve,
                                           std::int32_t load_mode) {
    std::vector<kvn_wptr<kvn_pivot>> loaded = read_pivots(curve, load_mode);
    // The new pivots are complete: the old ones go only now.
    clear_pivots();
    pivots = std::move(loaded);
    int type = 0;
    if (curve.Attribute("Curvetype")) {
        // A type that is present but not a whole number counts as 0.
        if (curve.QueryIntAttribute("Curvetype", &type) != TIXML_SUCCESS) type = 0;
        curve_type = type;
        reset_state.curve_type = static_cast<std::uint32_t>(type);
    } else {
        KVN_INFO(
            "V003: Importing curve from previous file format. Curve type was not saved. Using default curve type.");
    }
    constrain_pivots();
    // Restoring an undo state must not record another one, or each undo step would add to the
    // history it walks through. Other loads rebuild the curve and record a state even while
    // recording is suspended.
    if (std::string(node.Value()) != spline_undo_element) {
        rebuild_curve();
        record_state(kvn_undo_mode::record_even_when_suspended);
    }
}

// Lets no exception out: failures are reported as errors. A pivot that cannot be read leaves the
// old curve in place, because the exchange comes after reading. A null node or one without a curve
// element changes nothing and reports nothing.
void kvn_splinecontrol::load_xml(const TiXmlElement* node, std::int32_t load_mode) {
    if (!node) return;
    const TiXmlElement* curve = node->FirstChildElement(spline_element);
    if (!curve) return;
    try {
        load_curve_element(*node, *curve, load_mode);
    } catch (const std::exception& fault) {
        KVN_ERROR(fault.what());
    } catch (...) {
        KVN_ERROR("V020: Cannot load animation curve");
    }
}

// ---- undo states --------------------------------------------------------------------

TiXmlElement kvn_splinecontrol::get_undo_state() {
    // The curve is wrapped in the undo element because load_xml() looks for it as a child of the
    // node it is given.
    TiXmlElement state(spline_undo_element);
    store_xml(&state);
    return state;
}

void kvn_splinecontrol::set_undo_state(TiXmlElement state) { load_xml(&state, spline_load_mode_now()); }

// ---- curve files ------------------------------------------------------------------------

bool kvn_splinecontrol::export_curve(kvn_modal_dialogs& dialogs) {
    kvn_file_dialog_request request;
    request.message = translate("Curve File");
    request.wildcard = "*.kvncurve";
    request.style = wxFD_SAVE;
    const kvn_file_dialog_answer answer = dialogs.show_file_dialog(nullptr, request);
    if (!answer.confirmed || answer.path.empty()) return false;
    // wxFD_SAVE alone does not make the dialog ask about an existing file, so the question is put
    // here. Any reply other than yes ends the export with nothing written.
    if (wxFileExists(answer.path)) {
        const int reply = dialogs.show_message_box(
            nullptr, translate("The file already exists. Do you want to replace it?") + "\n" + answer.path,
            translate("Curve File"), wxYES_NO | wxICON_QUESTION, wxDefaultPosition);
        if (reply != wxID_YES) return false;
    }
    return export_curve_to(answer.path);
}

bool kvn_splinecontrol::export_curve_to(const wxString& path) {
    TiXmlDocument document;
    TiXmlElement root(spline_export_element);
    store_xml(&root);
    document.InsertEndChild(root);
    // The document is saved under the replacement's temporary name, and commit() is reached only
    // after a complete save. A failure of either step is reported and returns false.
    kvn_file_replacement replacement{wxFileName(path)};
    const std::string temporary = replacement.temporary().GetFullPath().utf8_string();
    if (!document.SaveFile(temporary.c_str())) {
        KVN_ERROR("V022: Cannot write curve file " + path.utf8_string());
        return false;
    }
    if (!replacement.commit()) {
        KVN_ERROR("V022: Cannot write curve file " + path.utf8_string());
        return false;
    }
    return true;
}

bool kvn_splinecontrol::import_curve(kvn_modal_dialogs& dialogs) {
    kvn_file_dialog_request request;
    request.message = translate("Curve File");
    request.wildcard = "*.kvncurve";
    request.style = wxFD_OPEN;
    const kvn_file_dialog_answer answer = dialogs.show_file_dialog(nullptr, request);
    if (!answer.confirmed || answer.path.empty()) return false;
    return import_curve_from(answer.path);
}

bool kvn_splinecontrol::import_curve_from(const wxString& path) {
    TiXmlDocument document;
    // The reader returns the reason for a failure; an empty string means that the document was
    // loaded.
    if (const std::string why = kvn_xml_document_reader::load_file(path.utf8_string(), max_curve_file_bytes, document);
        !why.empty()) {
        KVN_ERROR("V023: Cannot read curve file " + path.utf8_string() + ": " + why);
        return false;
    }
    const TiXmlElement* root = document.FirstChildElement(spline_export_element);
    // Checked here because load_xml() would pass over a missing curve element silently. Up to this
    // point the present curve is untouched.
    if (!root || !root->FirstChildElement(spline_element)) {
        KVN_ERROR("V024: Not a curve file: " + path.utf8_string());
        return false;
    }
    // The root's name differs from the undo element's, so an import is recorded and can be undone.
    load_xml(root, spline_load_mode_now());
    return true;
}
