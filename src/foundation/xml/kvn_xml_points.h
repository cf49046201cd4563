// Points and matrices spread over several float attributes named after a
// prefix: a vec3 as prefix.x, prefix.y, prefix.z; a vec4 adds prefix.w; a
// 4x4 matrix is four vec4 groups prefix_v1 .. prefix_v4, group k holding
// floats 4(k-1) .. 4k-1 in storage order. Components are written as
// xml_put_float does. The readers always overwrite every component: a
// missing or non-numeric component reads as 0.
#pragma once
#include <tinyxml.h>
#include <wx/string.h>

void xml_put_vec3(TiXmlElement& element, wxString prefix, const float* values);
void xml_get_vec3(const TiXmlElement& element, wxString prefix, float* values);

void xml_put_vec4(TiXmlElement& element, wxString prefix, const float* values);
void xml_get_vec4(const TiXmlElement& element, wxString prefix, float* values);

void xml_put_mat4(TiXmlElement& element, wxString prefix, const float* values);
void xml_get_mat4(const TiXmlElement& element, wxString prefix, float* values);
