// The clip's "Clip" element: the media's name and settings, the clock's
// frame, the pivot, the five clock controls, the audio items, the effect
// chain and the clip's widget part, in that order.
//
// Numbers are written through the locale-independent value helpers. When
// read, a number that is missing, holds no number or reads as NaN or
// infinity leaves its value as it is (the current frame becomes 0); a
// missing or damaged control child leaves that control as it is.
#include <tinyxml.h>

#include <memory>
#include <stdexcept>

#include "clips/kvn_clip.h"
#include "clips/kvn_stored_controls.h"
#include "foundation/xml/kvn_xml_values.h"
#include "widgetkinds/kvn_choice.h"
#include "widgetkinds/sliders/kvn_slider.h"

namespace {

// Built on the first call and shared by later ones, so the returned reference stays valid.
const wxString& clip_xml_refusal() {
    static const wxString text = "LS002: Cannot load kvn_clip element. Possibly corrupted file.";
    return text;
}

// Takes the number by value because the helper wants an address, which a getter's result does not
// have.
void put_clip_number(TiXmlElement* element, const char* name, double number) {
    xml_put_double(element, {name, &number});
}

}  // namespace

// The element is built detached from the parent and owned by clip_element until the end, so an
// exception on the way frees it and leaves the parent without a half-written clip.
void kvn_clip::store_xml(TiXmlNode* parent) {
    if (!parent) throw std::invalid_argument("kvn_clip::store_xml: no parent node");
    auto clip_element = std::make_unique<TiXmlElement>("Clip");
    TiXmlElement* element = clip_element.get();
    store_media_xml(element);
    put_clip_number(element, "currentFrame", current_frame);
    put_clip_number(element, "scale", get_scale());
    put_clip_number(element, "transX", get_x());
    put_clip_number(element, "transY", get_y());
    store_control_xml(*element, "slider_begin", *key_in);
    store_control_xml(*element, "slider_end", *key_out);
    store_control_xml(*element, "slider_pos", *position);
    store_control_xml(*element, "slider_speed", *speed);
    store_control_xml(*element, "slider_mode", *mode);
    store_audio_xml(element, true, true, true);
    store_fxbatch_xml(element);
    kvn_widget::store_xml(element);
    // LinkEndChild takes over ownership, hence the release.
    parent->LinkEndChild(clip_element.release());
}

// The flags choose which audio items are written; a clip's own element gets all three. The fade is
// stored as its scaled value, the same one load_audio_xml hands back to the slider.
void kvn_clip::store_audio_xml(TiXmlElement* element, bool fade, bool routing, bool cascade) const {
    if (fade) put_clip_number(element, "clip_audio_fade", audio_fade->get_scaled_value());
    if (routing) {
        store_audio_routing_xml(element);
        const int asio_index_channel = 0;
        xml_put_int(element, {"asio_index_channel", &asio_index_channel});
    }
    if (cascade) {
        const int cascading_on = is_cascading() ? 1 : 0;
        xml_put_int(element, {"use_cascading_fade", &cascading_on});
    }
}

// The order matters: the media and the widget part come first, then the clock controls, and after
// them the steps that use the controls' new values.
void kvn_clip::load_xml(const TiXmlElement* element, std::int32_t mode_of_load) {
    if (!element) throw std::invalid_argument("kvn_clip::load_xml: no element");
    current_frame = static_cast<float>(finite_xml_number(*element, "currentFrame").value_or(0.0));
    if (const auto stored = finite_xml_number(*element, "scale")) set_scale(static_cast<float>(*stored));
    if (const auto stored = finite_xml_number(*element, "transX")) set_x(static_cast<float>(*stored));
    if (const auto stored = finite_xml_number(*element, "transY")) set_y(static_cast<float>(*stored));
    load_media_xml(element, mode_of_load);
    if (const TiXmlElement* inner = element->FirstChildElement("InnerWidget"))
        kvn_widget::load_xml(inner, mode_of_load);
    // The roles must match the names store_xml writes, or a stored control is not found again.
    const std::pair<const char*, kvn_slider*> clock_controls[] = {{"slider_begin", key_in.get()},
                                                                  {"slider_end", key_out.get()},
                                                                  {"slider_pos", position.get()},
                                                                  {"slider_speed", speed.get()},
                                                                  {"slider_mode", mode.get()}};
    for (const auto& [role, control] : clock_controls)
        load_control_xml(*element, role, "Slider", *control, mode_of_load, clip_xml_refusal());
    // The slider value maps to a speed by ten times the value minus 5: 0.6 gives normal speed 1,
    // 0.5 gives standstill and 0.4 gives -1. It must follow the loop, which loads the speed
    // slider.
    set_oneshot_speed(static_cast<double>(speed->get_value()) * 10.0 - 5.0);
    // Comes after the loop too, when key in already holds its loaded value.
    rewind_to_key_in();
    load_fxbatch_xml(element, mode_of_load);
    load_audio_xml(element);
    set_bbox(kvn_rect(-5.0f, -5.0f, 5.0f, 5.0f));
    release_preview_texture();
}

// Each item is looked up on its own, so an element stored with some of the audio flags off still
// loads the rest.
void kvn_clip::load_audio_xml(const TiXmlElement* element) {
    if (!element) throw std::invalid_argument("kvn_clip::load_audio_xml: no element");
    load_audio_routing_xml(element);
    if (const auto stored = finite_xml_number(*element, "clip_audio_fade")) audio_fade->set_scaled_value(*stored, true);
    // The number is cut to a whole one before the test: 1 turns cascading on, while 0 and 0.5 turn
    // it off.
    if (const auto stored = finite_xml_number(*element, "use_cascading_fade"))
        set_cascading(static_cast<int>(*stored) != 0);
}
