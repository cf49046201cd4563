/*
 * Draws the connector tree's icons in code, so no image files are needed. Each picture is computed
 * pixel by pixel as XPM text in three colours, parsed by wxImage and scaled down to the icon size.
 * The position in the style table, the case in the pixel function and the index in the finished
 * image list are the same number, so the three must change together.
 */
#include "kvn_edid_tree_images.h"

#include <cstdlib>

#include <wx/image.h>
#include <wx/imaglist.h>

namespace {

// Picture colours: '.' background, 'a' main, 'b' detail.
struct tree_picture_style {
    int side;
    const char* main;
    const char* detail;
};

const tree_picture_style tree_picture_styles[] = {
    {300, "#2E6FB7", "#FFFFFF"},  // root: a blue disc with a white ring
    {300, "#2E8B3E", "#D9B43C"},  // GPU: a green board with gold contacts
    {300, "#D9782E", "#FFFFFF"},  // hub: an orange box with three ports
    {64, "#9A9A9A", "#4A4A4A"},   // connector: a grey outline socket
    {64, "#6A6A6A", "#E0E0E0"},   // emulated: a filled socket
    {64, "#303030", "#F0F0F0"},   // source: a dark socket with an arrow
};

char tree_picture_pixel(int index, int x, int y, int side) {
    const int c = side / 2;
    const int dx = x - c;
    const int dy = y - c;
    switch (index) {
        case 0: {
            const int r2 = dx * dx + dy * dy;
            const int r = side * 45 / 100;
            if (r2 > r * r) return '.';
            const int ring = side * 30 / 100;
            // Compares squared distances to avoid a square root. With side 300 the ring radius is
            // 90, and squares within 2400 of 8100 match, which is a band from about 76 to 102
            // pixels.
            return std::abs(r2 - ring * ring) < side * 8 ? 'b' : 'a';
        }
        case 1:
            if (y < side / 5 || y > side * 4 / 5 || x < side / 10 || x > side * 9 / 10) return '.';
            // With side 300, stripes 20 pixels wide alternate below y = 210. A side under 15 would
            // make the divisor zero.
            return (y > side * 7 / 10 && (x / (side / 15)) % 2 == 0) ? 'b' : 'a';
        case 2:
            if (y < side / 4 || y > side * 3 / 4 || x < side / 10 || x > side * 9 / 10) return '.';
            return (y > side / 2 && y < side * 2 / 3 && (x * 4 / side) % 2 == 1) ? 'b' : 'a';
        default: {
            const bool inside = std::abs(dx) < side * 4 / 10 && std::abs(dy) < side * 3 / 10;
            if (!inside) return '.';
            // With side 64 the shape reaches 24 pixels sideways and 18 up and down from the
            // centre, and its outer 3 pixels form the edge.
            const bool edge = std::abs(dx) > side * 4 / 10 - 4 || std::abs(dy) > side * 3 / 10 - 4;
            if (index == 3) return edge ? 'a' : '.';
            if (index == 5 && std::abs(dy) < 4 + (side / 5 - std::abs(dx)) / 2 && std::abs(dx) < side / 5) return 'b';
            return 'a';
        }
    }
}

}  // namespace

// The index is not checked and must be 0 to 5.
std::vector<std::string> edid_tree_picture_xpm(int index) {
    const tree_picture_style& style = tree_picture_styles[index];
    std::vector<std::string> lines;
    // XPM header: width, height, number of colours and characters per pixel, such as "300 300 3
    // 1".
    lines.push_back(std::to_string(style.side) + " " + std::to_string(style.side) + " 3 1");
    lines.push_back(". c None");
    lines.push_back(std::string("a c ") + style.main);
    lines.push_back(std::string("b c ") + style.detail);
    for (int y = 0; y < style.side; ++y) {
        std::string row(static_cast<std::size_t>(style.side), '.');
        for (int x = 0; x < style.side; ++x)
            row[static_cast<std::size_t>(x)] = tree_picture_pixel(index, x, y, style.side);
        lines.push_back(row);
    }
    return lines;
}

// The caller owns the returned list: it has to delete it or pass it to a control that takes
// ownership.
wxImageList* make_edid_tree_images() {
    auto* list = new wxImageList(kvn_edid_image_side, kvn_edid_image_side, true, 6);
    for (int index = 0; index < 6; ++index) {
        const std::vector<std::string> lines = edid_tree_picture_xpm(index);
        std::vector<const char*> xpm;
        // These pointers borrow from lines, which must stay alive and unchanged until wxImage has
        // parsed them.
        for (const std::string& line : lines) xpm.push_back(line.c_str());
        wxImage image(xpm.data());
        image.Rescale(kvn_edid_image_side, kvn_edid_image_side, wxIMAGE_QUALITY_HIGH);
        // Add() appends, so the loop order fixes each picture's index in the list.
        list->Add(wxBitmap(image));
    }
    return list;
}
