#include "imgui/values/kvn_imgui_scalar_format.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/text/kvn_c_numeric_scope.h"

const char* kvn_imgui_scalar_format(ImGuiDataType data_type, const char* format, std::array<char, 64>& buffer) {
    if (!format) return ImGui::DataTypeGetInfo(data_type)->PrintFmt;
    if (data_type != ImGuiDataType_S32 || std::strcmp(format, "%d") == 0) return format;
    if (std::strcmp(format, "%.0f") == 0) return "%d";
    const char* start = ImParseFormatFindStart(format);
    const char* end = ImParseFormatFindEnd(start);
    if (end <= start || end[-1] != 'f') return format;
    std::snprintf(buffer.data(), buffer.size(), "%.*s%%d%s", static_cast<int>(start - format), format, end);
    return buffer.data();
}

int kvn_imgui_format_value(char* buffer, int size, ImGuiDataType data_type, const void* value, const char* format) {
    // A format without a conversion is its own text (the time fields pass
    // their padded digits so), without a trip through printf.
    if (format && size > 0 && !std::strchr(format, '%')) {
        const auto length = static_cast<int>(std::min(std::strlen(format), static_cast<std::size_t>(size - 1)));
        std::memcpy(buffer, format, static_cast<std::size_t>(length));
        buffer[length] = '\0';
        return length;
    }
    const kvn_c_numeric_scope numbers;
    return ImGui::DataTypeFormatString(buffer, size, data_type, value, format);
}
