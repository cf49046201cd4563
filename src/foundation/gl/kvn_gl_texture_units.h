// Resets the texture units that drawing may have used: for every unit from
// the texture unit limit down to 0, texturing off (2D and rectangle) and
// the identity texture matrix; then unit 0 active and the model-view
// matrix mode. The limit is computed at the first call: the smaller of
// GL_MAX_TEXTURE_UNITS, GL_MAX_TEXTURE_IMAGE_UNITS and the number of layers
// per track, minus 1.
//
// GUI thread only, with the program's GL context current.
#pragma once

void reset_texture_units();

// Where the number of layers per track comes from. The layer manager
// registers its own count; until it does, the count is the setting
// /windows/misc/ layer_count (default 8), the value the layer manager
// starts from.
using kvn_layer_count_source = int (*)();
void set_layer_count_source(kvn_layer_count_source source);
