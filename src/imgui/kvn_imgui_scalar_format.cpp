/*
 * Adapts printf formats to a value's type and prints values with them. The returned format may be
 * the caller's own string, an ImGui default or the given buffer, so format and buffer must both
 * outlive its use.
 */
#include "imgui/kvn_imgui_scalar_format.h"

#include <imgui_internal.h>

#include <cstdio>
#include <cstring>

#include "foundation/text/kvn_c_numeric_scope.h"

const char* kvn_imgui_scalar_format(ImGuiDataType data_type, const char* format, std::array<char, 64>& buffer) {
    if (!format) return ImGui::DataTypeGetInfo(data_type)->PrintFmt;
    if (data_type != ImGuiDataType_S32 || std::strcmp(format, "%d") == 0) return format;
    if (std::strcmp(format, "%.0f") == 0) return "%d";
    // Only the conversion is swapped and the text around it stays: "v %.1f px" becomes "v %d px".
    // A format without a conversion, or one not ending in 'f', is returned as it came.
    const char* start = ImParseFormatFindStart(format);
    const char* end = ImParseFormatFindEnd(start);
    if (end <= start || end[-1] != 'f') return format;
    std::snprintf(buffer.data(), buffer.size(), "%.*s%%d%s", static_cast<int>(start - format), format, end);
    return buffer.data();
}

int kvn_imgui_format_value(char* buffer, int size, ImGuiDataType data_type, const void* value, const char* format) {
    const kvn_c_numeric_scope numbers;
    return ImGui::DataTypeFormatString(buffer, size, data_type, value, format);
}
