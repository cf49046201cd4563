// Lists of technical names and numbers, shown as written in every language.
#pragma once
#include "startup/kvn_name_list.h"

// Transfer mode of an output window of the multi-window set-up: the
// attribute `mode` of each TSOWindow element of a window set-up document.
// Written set-ups find "OpenGL" here by exact comparison (mode 1).
extern const kvn_name_list transfer_mode_names;

// Output type of an Art-Net grabber (`artnet_output_type` in keystone files).
extern const kvn_name_list artnet_output_type_names;

// Suggestions for the time (`time`, rising) and the value (`delta`, falling)
// of an IO mapping line; the fields stay editable.
extern const kvn_name_list io_time_suggestions;
extern const kvn_name_list io_value_suggestions;
