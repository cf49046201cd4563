/*
 * Turns the data a scan stored in a connector item into text: the description for the information
 * panel and a proposed file name. Nothing here calls the display library, so the text is as old as
 * the last scan. The description ends with the hex dump, which is left out when the item has no
 * EDID bytes.
 */
#include "kvn_edid_item_text.h"

#include <cmath>
#include <cstdio>

std::string edid_hex_lines(const kvn_adl_connection_data& data) {
    std::string text;
    // Caps the count at the array's size; a negative count skips the loop and gives an empty
    // string.
    const int count = std::min(data.edid_size, kvn_adl_edid_capacity);
    for (int i = 0; i < count; ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", data.edid[static_cast<std::size_t>(i)]);
        text += digits;
        if (i == count - 1) break;
        // With 17 bytes, byte 15 is followed by a line break and byte 16, the last, by nothing.
        text += (i % 16 == 15) ? "\n" : ":";
    }
    return text;
}

std::string edid_item_description(const kvn_edid_item& item) {
    std::string text = item.name + "\n\n";
    const kvn_adl_connection_state& state = item.connection_state;
    if (state.display_index < 0) {
        text += "No Display Connected\n";
    } else {
        text += "Display Index : " + std::to_string(state.display_index) + "\n";
        text += "Display Status : ";
        // Several status bits may be set at once; the first match wins, so a real display takes
        // precedence over an emulated one.
        if (state.emulation_status & kvn_adl_status_real_display)
            text += "Real Display Connected\n";
        else if (state.emulation_status & kvn_adl_status_emulated_display)
            text += "Emulated Display is Used\n";
        else if (state.emulation_status & kvn_adl_status_last_active_display)
            text += "Last Active Display is Used\n";
    }
    static const char* const modes[] = {"OFF\n", "When Display connected\n", "When Display Disconnected\n", "Always\n"};
    text += "Emulation : ";
    // The range check guards the table index: 3 gives "Always", 4 or -1 gives "Unknown".
    text += (state.emulation_mode >= 0 && state.emulation_mode <= 3) ? modes[state.emulation_mode] : "Unknown\n";
    text += "\n";
    if (item.display_mode_count > 0) {
        const kvn_adl_display_mode& mode = item.display_mode;
        text += "Position : " + std::to_string(mode.x_position) + ", " + std::to_string(mode.y_position) + "\n";
        text += "Resolution : " + std::to_string(mode.x_resolution) + ", " + std::to_string(mode.y_resolution) + "\n";
        text += "ColourDepth : " + std::to_string(mode.colour_depth) + "bit\n";
    }
    text += "\n";
    if (item.connection_data.edid_size > 0) text += edid_hex_lines(item.connection_data);
    return text;
}

// A mode of 1920 by 1080 at 32 bits and 59.94 Hz gives "EDID 1920x1080 32bit 59FPS".
std::string edid_proposed_name(const kvn_edid_item& item) {
    const kvn_adl_display_mode& mode = item.display_mode;
    // The rate cut toward zero; a rate the driver left undefined reads 0.
    const float rate = mode.refresh_rate;
    // Converting a NaN, an infinity or a value too large for the integer type is undefined, hence
    // the test before the cast.
    const long long fps = (std::isfinite(rate) && std::fabs(rate) < 1e9f) ? static_cast<long long>(rate) : 0;
    return "EDID " + std::to_string(mode.x_resolution) + "x" + std::to_string(mode.y_resolution) + " " +
           std::to_string(mode.colour_depth) + "bit " + std::to_string(fps) + "FPS";
}
