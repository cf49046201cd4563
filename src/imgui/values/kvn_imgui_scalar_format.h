// Formats of the program's number editors.
#pragma once
#include <array>

#include <imgui.h>

// The format an editor of data_type shows its value with: the type's
// default print format for a null format; for ImGuiDataType_S32 a float
// format turned into an integer one ("%.0f" -> "%d", "%.2f ms" -> "%d ms",
// "%f" -> "%d"), written into buffer when it has to be rebuilt; any other
// format as given.
const char* kvn_imgui_scalar_format(ImGuiDataType data_type, const char* format, std::array<char, 64>& buffer);

// The value formatted with the format into buffer, in the "C" locale;
// returns the text's length (ImGui's DataTypeFormatString). A format with
// no '%' is copied as it is.
int kvn_imgui_format_value(char* buffer, int size, ImGuiDataType data_type, const void* value, const char* format);
