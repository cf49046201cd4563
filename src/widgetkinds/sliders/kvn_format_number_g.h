// A number written with "%g" in the "C" locale ("0.5", never "0,5").
#pragma once
#include <wx/string.h>

wxString format_number_g(double x);
