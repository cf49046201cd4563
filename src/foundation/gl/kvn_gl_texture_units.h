// Resets the texture units that drawing may have used: for every unit from
// the texture unit limit down to 0, texturing off (2D and rectangle) and
// the identity texture matrix; then unit 0 active and the model-view
// matrix mode. The limit is computed at the first call: the smaller of
// GL_MAX_TEXTURE_UNITS, GL_MAX_TEXTURE_IMAGE_UNITS and layer_count, the
// number of layers per track that the caller has from its owner, minus 1.
//
// GUI thread only, with the program's GL context current.
#pragma once

void reset_texture_units(int layer_count);
