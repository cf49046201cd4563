// srt_import_settings: the settings of the SubRip import panel. The
// playlist keeps one for the program run; it is never saved.
#pragma once

struct srt_import_settings {
    static constexpr int no_auto_step = 0;
    static constexpr int auto_step = 1;
    static constexpr int timecode = 2;
    static constexpr int no_index = -33;

    int mode = auto_step;
    bool all_lines = true;  // otherwise only the blocks numbered first_line .. last_line
    int first_line = 0;
    int last_line = 1000;
    int fade_in_ms = 500;  // taken from the layer fade-in setting when the panel is first drawn
    bool fade_in_read = false;
    int background_transparency = 0;  // shown in the panel; nothing reads it
};
