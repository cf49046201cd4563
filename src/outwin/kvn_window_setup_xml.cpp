/*
 * Translates between plain structs and TinyXML elements, with each number passing through
 * kvn_number_text, so the text form is settled there and not by TinyXML's own numeric overloads.
 * Writing starts from the element made for the general struct, to which windows and monitors are
 * then appended in the order of the calls. Reading finds the general element and copies one
 * element at a time into a fresh struct, and no reader reports a bad value to its caller.
 */
#include "outwin/kvn_window_setup_xml.h"

#include "foundation/text/kvn_number_text.h"

namespace {

void put_int(TiXmlElement& element, const char* name, int value) {
    element.SetAttribute(name, kvn_number_text::format_int(value).c_str());
}

// Six digits do not carry a whole float: one third comes back as 0.333333, slightly smaller than
// it was, so values that made a round trip should not be compared for equality.
void put_float(TiXmlElement& element, const char* name, float value) {
    element.SetAttribute(name, kvn_number_text::format_double(value).c_str());
}

}  // namespace

// TinyXML keeps attributes in the order they were set, so the order of these calls is the order in
// the document. The element is returned by value and belongs to no document yet.
TiXmlElement kvn_setup_general_element(const kvn_setup_general& general) {
    TiXmlElement element(kvn_setup_general_tag);
    put_int(element, "tessaroversion", general.tessaroversion);
    put_int(element, "wincount", general.wincount);
    put_int(element, "res_x", general.res_x);
    put_int(element, "res_y", general.res_y);
    put_int(element, "rendersize_x", general.rendersize_x);
    put_int(element, "rendersize_y", general.rendersize_y);
    put_float(element, "tex_max_x", general.tex_max_x);
    put_float(element, "tex_max_y", general.tex_max_y);
    return element;
}

void kvn_add_setup_window(TiXmlElement& general, const kvn_setup_window& window) {
    TiXmlElement element(kvn_setup_window_tag);
    put_int(element, "px", window.px);
    put_int(element, "py", window.py);
    put_int(element, "sx", window.sx);
    put_int(element, "sy", window.sy);
    put_float(element, "sec_x1", window.section[0]);
    put_float(element, "sec_y1", window.section[1]);
    put_float(element, "sec_x2", window.section[2]);
    put_float(element, "sec_y2", window.section[3]);
    put_int(element, "mode", window.mode);
    // InsertEndChild stores a clone, so the local element may end here, but an attribute set after
    // this call would not reach the document.
    general.InsertEndChild(element);
}

void kvn_add_setup_monitor(TiXmlElement& general, const kvn_setup_monitor& monitor) {
    TiXmlElement element(kvn_setup_monitor_tag);
    element.SetAttribute("name", monitor.name.c_str());
    put_int(element, "px", monitor.px);
    put_int(element, "py", monitor.py);
    put_int(element, "sx", monitor.sx);
    put_int(element, "sy", monitor.sy);
    general.InsertEndChild(element);
}

int kvn_setup_read_int(const TiXmlElement& element, const char* name) {
    const char* text = element.Attribute(name);
    return text ? kvn_number_text::to_int(text) : 0;
}

float kvn_setup_read_float(const TiXmlElement& element, const char* name) {
    return static_cast<float>(kvn_number_text::scan_double(element.Attribute(name)).value_or(0.0));
}

// A missing attribute replaces the struct's default with zero: without tex_max_x the result is 0,
// not 1, and without tessaroversion it is 0, not 5014.
kvn_setup_general kvn_read_setup_general(const TiXmlElement& element) {
    kvn_setup_general general;
    general.tessaroversion = kvn_setup_read_int(element, "tessaroversion");
    general.wincount = kvn_setup_read_int(element, "wincount");
    general.res_x = kvn_setup_read_int(element, "res_x");
    general.res_y = kvn_setup_read_int(element, "res_y");
    general.rendersize_x = kvn_setup_read_int(element, "rendersize_x");
    general.rendersize_y = kvn_setup_read_int(element, "rendersize_y");
    general.tex_max_x = kvn_setup_read_float(element, "tex_max_x");
    general.tex_max_y = kvn_setup_read_float(element, "tex_max_y");
    return general;
}

// As with the general element, the defaults do not survive: a missing mode gives 0 instead of 1.
kvn_setup_window kvn_read_setup_window(const TiXmlElement& element) {
    kvn_setup_window window;
    window.px = kvn_setup_read_int(element, "px");
    window.py = kvn_setup_read_int(element, "py");
    window.sx = kvn_setup_read_int(element, "sx");
    window.sy = kvn_setup_read_int(element, "sy");
    window.section = {kvn_setup_read_float(element, "sec_x1"), kvn_setup_read_float(element, "sec_y1"),
                      kvn_setup_read_float(element, "sec_x2"), kvn_setup_read_float(element, "sec_y2")};
    window.mode = kvn_setup_read_int(element, "mode");
    return window;
}

kvn_setup_monitor kvn_read_setup_monitor(const TiXmlElement& element) {
    kvn_setup_monitor monitor;
    const char* name = element.Attribute("name");
    // Assigning a null pointer to a std::string is undefined, so a missing name becomes empty
    // text.
    monitor.name = name ? name : "";
    monitor.px = kvn_setup_read_int(element, "px");
    monitor.py = kvn_setup_read_int(element, "py");
    monitor.sx = kvn_setup_read_int(element, "sx");
    monitor.sy = kvn_setup_read_int(element, "sy");
    return monitor;
}

// Looks at direct children only. The pointer belongs to the document and is valid no longer than
// that element is.
const TiXmlElement* kvn_find_setup_general(const TiXmlNode& document) {
    return document.FirstChildElement(kvn_setup_general_tag);
}
