// Chained XML value helpers that store a widget's state (see
// kvn_xml_values.h for the shape). They take the widget itself as the
// target and only call the few operations each concept below names, so any
// widget class that offers them can be stored:
//
//     xml_put_widget_bool(element, xml_named_value{"loop", &loop_button});
//
// A reader calls the widget only when the attribute exists (and, for the
// number forms, holds a number); otherwise nothing happens.
#pragma once
#include <concepts>
#include <string>

#include <tinyxml.h>
#include <wx/string.h>

#include "foundation/report/kvn_translation.h"
#include "foundation/text/kvn_number_text.h"
#include "foundation/xml/kvn_xml_named_value.h"
#include "foundation/xml/kvn_xml_text.h"

// A widget with a normalised value 0..1 (kvn_widget).
template <typename W>
concept kvn_value_widget = requires(W& widget, float value) {
    { widget.get_value() } -> std::same_as<float>;
    widget.setValue(value);
};

// A widget with a label text (kvn_widget).
template <typename W>
concept kvn_labelled_widget = requires(W& widget, wxString text) {
    { widget.get_label() } -> std::convertible_to<wxString>;
    widget.set_label(text);
};

// An integer control that clamps what it is given to its range (kvn_intcontrol).
template <typename C>
concept kvn_int_value_control = requires(C& control, int value) {
    { control.get_value() } -> std::same_as<int>;
    control.set_value(value);
};

// A combo box selected by the text of an entry (kvn_combo).
template <typename C>
concept kvn_text_combo = requires(C& combo, wxString text) {
    { combo.get_text() } -> std::convertible_to<wxString>;
    combo.set_selection_by_text(text);
};

// Any widget as on/off: "1" when its value is above 0.5 (0.5 gives "0").
// Read as an int: a number above 0 sets the value 1, any other number 0.
template <kvn_value_widget W>
TiXmlElement*& xml_put_widget_bool(TiXmlElement*& element, xml_named_value<W> value) {
    kvn_xml_detail::require_arguments(element, value.name, value.value);
    element->SetAttribute(value.name, value.value->get_value() > 0.5f ? "1" : "0");
    return element;
}

template <kvn_value_widget W>
TiXmlElement*& xml_get_widget_bool(TiXmlElement*& element, xml_named_value<W> value) {
    if (const char* text = kvn_xml_detail::required_attribute(element, value))
        if (auto number = kvn_number_text::scan_int(text)) value.value->setValue(*number > 0 ? 1.0f : 0.0f);
    return element;
}

// An integer control's value in "%d", read back through the control, which
// clamps it to its range.
template <kvn_int_value_control C>
TiXmlElement*& xml_put_intcontrol_value(TiXmlElement*& element, xml_named_value<C> value) {
    kvn_xml_detail::require_arguments(element, value.name, value.value);
    element->SetAttribute(value.name, kvn_number_text::format_int(value.value->get_value()).c_str());
    return element;
}

template <kvn_int_value_control C>
TiXmlElement*& xml_get_intcontrol_value(TiXmlElement*& element, xml_named_value<C> value) {
    if (const char* text = kvn_xml_detail::required_attribute(element, value))
        if (auto number = kvn_number_text::scan_int(text)) value.value->set_value(*number);
    return element;
}

// A combo's selected text in its source language (untranslate); read back
// in the UI language (translate) and selected when the combo has that entry.
template <kvn_text_combo C>
TiXmlElement*& xml_put_combo_text(TiXmlElement*& element, xml_named_value<C> value) {
    kvn_xml_detail::require_arguments(element, value.name, value.value);
    const wxString text = value.value->get_text();
    element->SetAttribute(value.name, kvn_xml_text::to_narrow(untranslate(text)).c_str());
    return element;
}

template <kvn_text_combo C>
TiXmlElement*& xml_get_combo_text(TiXmlElement*& element, xml_named_value<C> value) {
    if (const char* text = kvn_xml_detail::required_attribute(element, value))
        value.value->set_selection_by_text(translate(kvn_xml_text::from_narrow(text)));
    return element;
}

// Any widget's label text as it stands (no translation).
template <kvn_labelled_widget W>
TiXmlElement*& xml_put_widget_text(TiXmlElement*& element, xml_named_value<W> value) {
    kvn_xml_detail::require_arguments(element, value.name, value.value);
    const wxString label = value.value->get_label();
    element->SetAttribute(value.name, kvn_xml_text::to_narrow(label).c_str());
    return element;
}

template <kvn_labelled_widget W>
TiXmlElement*& xml_get_widget_text(TiXmlElement*& element, xml_named_value<W> value) {
    if (const char* text = kvn_xml_detail::required_attribute(element, value))
        value.value->set_label(kvn_xml_text::from_narrow(text));
    return element;
}
