// The IO map: one event of one key pair applied through its mapping lines.
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_io_script_engine.h"
#include "io/kvn_io_services.h"
#include "io/kvn_iobase.h"
#include "widgets/addresses/kvn_address_subresolver.h"
#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_value_fade.h"
#include "widgets/kvn_widget.h"
#include "widgets/pivots/kvn_mapfacet.h"

namespace {

// Both comparisons in drive_widget are strict, so a value of exactly 0.5 changes nothing. With DMX
// levels, 129 presses, 127 releases and 128 (128 / 256 = 0.5) keeps the state as it is.
constexpr float trigger_threshold = 0.5f;

// Gives an empty pointer for an empty address or when there is no registry. Callers test the
// result, so a line without a widget is a normal case.
kvn_wptr<kvn_widget> resolve_line_target(kvn_io_services& services, const std::string& address) {
    if (address.empty()) return {};
    kvn_addresscontext_ref context;
    kvn_widgetregistry* registry = services.registry();
    return registry ? registry->resolve_address(wxString::FromUTF8(address)) : kvn_wptr<kvn_widget>{};
}

}  // namespace

// The learn list is served before the lines run, so a waiting field gets its key text even when
// the pair has no lines yet.
void kvn_iobase::on_trigger(std::int32_t keyA, std::int32_t keyB, const kvn_io_event& event) {
    serve_learn_list(keyA, keyB);
    kvn_iokeyentry& key = entry(keyA, keyB);
    key.last_event = event;
    key.last_value = event.value;
    // A widget's action or a script handler may reload the lines: each line
    // is copied before it runs, and the walk ends where the list now ends.
    for (std::size_t i = 0; i < key.lines.size(); ++i) {
        const kvn_iomapline line = key.lines[i];
        log_input(event, line);
        // A line whose address gives no widget still runs its script, with no_key as the argument.
        // Otherwise the script gets the widget's value read back after drive_widget, which can
        // differ from the event's value.
        float argument = static_cast<float>(kvn_iomapline::no_key);
        if (kvn_wptr<kvn_widget> widget = resolve_line_target(receivers_.services(), line.address)) {
            drive_widget(*widget, line, event);
            argument = widget->get_value();
        }
        if (line.has_on_trigger) run_line_script(line, argument);
    }
    // The facets come after the lines and show the event's own value, once per event however many
    // lines ran.
    for (kvn_mapfacet* facet : key.facets) facet->show_io_value(event.value);
}

// One event answers every waiting window, then the list is emptied so that the next event does not
// overwrite the learned keys. An id whose window is gone gives null, fails both casts and is
// skipped.
void kvn_iobase::serve_learn_list(std::int32_t keyA, std::int32_t keyB) {
    if (learn_list_.empty()) return;
    for (const std::int32_t id : learn_list_) {
        wxWindow* window = wxWindow::FindWindowById(id);
        if (auto* text = dynamic_cast<wxTextCtrl*>(window)) {
            text->Enable();
            // SetValue sends a text event, so handlers bound to the field run here as if the user
            // had typed the keys.
            text->SetValue(wxString::FromUTF8(keys_to_text(keyA, keyB)));
        } else if (auto* button = dynamic_cast<wxButton*>(window)) {
            button->SetLabel(_("Learn"));
        }
    }
    learn_list_.clear();
}

void kvn_iobase::drive_widget(kvn_widget& widget, const kvn_iomapline& line, const kvn_io_event& event) {
    // The sign matters to the fade branch alone; passing a value and triggering ignore delta.
    const double delta = event.mode == kvn_io_event::mode_decrement ? -line.delta : line.delta;
    switch (line.type) {
        case kvn_iomapline::type_pass_value:
        case kvn_iomapline::type_pass_double_precision:
            // A fade still running would go on moving the widget after the passed value was set.
            widget.get_value_fade().stop_at_current();
            widget.set_value_from(event);
            return;
        case kvn_iomapline::type_trigger_on_press:
        case kvn_iomapline::type_trigger_on_release: {
            // The latch belongs to the widget id, not to the line, so the first line to see a
            // press or release uses it up for other trigger lines on that widget.
            std::set<std::uint32_t>& latched = receivers_.latched_widgets();
            const bool is_latched = latched.count(widget.get_id()) > 0;
            // For the values 0.2, 0.8, 0.9, 0.3 a press line fires at 0.8 and a release line at
            // 0.3. The 0.9 does nothing because the widget is already latched.
            if (is_latched && event.value < trigger_threshold) {
                latched.erase(widget.get_id());
                if (line.type == kvn_iomapline::type_trigger_on_release) widget.setValue(0.0f);
            } else if (!is_latched && event.value > trigger_threshold) {
                latched.insert(widget.get_id());
                if (line.type == kvn_iomapline::type_trigger_on_press) widget.setValue(0.0f);
            }
            return;
        }
        default: break;
    }
    // The type is cast to a fade kind below, so the numbers of the remaining line types must match
    // those of kvn_fade_kind. A number outside the range is logged and dropped before the cast.
    if (line.type < 0 || line.type > kvn_iomapline::type_last) {
        log_info_once("IO027: A mapping line of type " + std::to_string(line.type) + " of the " + get_name() +
                      " receiver drives nothing");
        return;
    }
    widget.get_value_fade().start(static_cast<double>(kvn_shell::engine_time_ms()), widget.get_value(), event.value,
                                  line.time, delta, static_cast<kvn_fade_kind>(line.type));
}

void kvn_iobase::run_line_script(const kvn_iomapline& line, float argument) {
    // A result that holds text is an error. It goes to the script console and does not stop the
    // remaining lines.
    if (auto error = receivers_.services().script_engine().call_on_trigger(line.context, argument))
        receivers_.services().print_to_script_console("on_trigger() error: " + *error + "\n");
    // A lookup with find adds no entry for an unknown context. A known one is marked even when its
    // handler failed.
    const auto context = script_contexts_.find(line.context);
    if (context != script_contexts_.end()) context->second = true;
}

std::vector<std::uint32_t> kvn_iobase::get_key_previews(std::int32_t keyA, std::int32_t keyB) {
    kvn_iokeyentry* key = find_entry(keyA, keyB);
    if (!key) return {};
    // The list is rebuilt on each call, so previews of lines since removed do not linger.
    key->previews.clear();
    kvn_io_services& services = receivers_.services();
    for (const kvn_iomapline& line : key->lines) {
        kvn_wptr<kvn_widget> widget = resolve_line_target(receivers_.services(), line.address);
        if (!widget) continue;
        std::uint32_t texture = 0;
        // Both tests match text anywhere in the address, and this one comes first: an address
        // holding both words gets the clip preview.
        if (line.address.find("preload") != std::string::npos) {
            texture = services.clip_preview_texture(*widget);
        } else if (line.address.find("set") != std::string::npos) {
            // The delta of a set's line is the index of the patch it plays,
            // the set's numbered part.
            if (const auto* set = dynamic_cast<const kvn_address_subresolver*>(widget.target())) {
                // The cast cuts off the fraction, so a delta of 2.9 picks part 2.
                if (kvn_wptr<kvn_widget> patch = set->get_numbered_part(static_cast<std::int32_t>(line.delta)))
                    texture = services.patch_preview_texture(*patch);
            }
        }
        // Lines without a texture are left out, so an index into the result is not an index into
        // the lines.
        if (texture != 0) key->previews.push_back(texture);
    }
    return key->previews;
}
