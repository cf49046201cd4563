// The six pictures of the connector tree, each 48 x 48: the root, a GPU, a
// hub, a connector without and with emulation, and the EDID source. They
// are drawn as XPM images of our own.
#pragma once
#include <string>
#include <vector>

class wxImageList;

inline constexpr int kvn_edid_image_root = 0;
inline constexpr int kvn_edid_image_gpu = 1;
inline constexpr int kvn_edid_image_mst = 2;
inline constexpr int kvn_edid_image_connector = 3;
inline constexpr int kvn_edid_image_emulated = 4;
inline constexpr int kvn_edid_image_source = 5;
inline constexpr int kvn_edid_image_side = 48;

// The XPM lines of picture index (0 to 5) at its drawn size (300 x 300 in
// colour for the first three, 64 x 64 grey for the others).
std::vector<std::string> edid_tree_picture_xpm(int index);
// A new list of the six pictures scaled to 48 x 48; the caller owns it.
wxImageList* make_edid_tree_images();
