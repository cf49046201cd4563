// kvn_text_card_icon: the application's icon as the text cards draw it: its
// pixels as straight red-green-blue-alpha bytes, top row first, read once
// from the icon file (any picture format the image library reads, ".ico"
// included; of several pictures in the file the first). An icon that could
// not be read is empty and the cards are drawn without it.
//
// Read on the GUI thread at start-up; afterwards only read, from any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class kvn_text_card_icon {
public:
    // Pictures larger than this on a side are refused (a card is 256 wide).
    static constexpr unsigned most_side = 256;

    kvn_text_card_icon() = default;
    // width x height pixels, RGBA, top row first; anything else gives an
    // empty icon.
    kvn_text_card_icon(unsigned width, unsigned height, std::vector<std::uint8_t> rgba);

    // Reads the file; an unreadable, damaged or oversized file gives an
    // empty icon and is reported (code, path and reason).
    static kvn_text_card_icon load(const std::string& path);

    bool empty() const { return pixels_.empty(); }
    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    // RGBA, top row first.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

private:
    unsigned width_ = 0;
    unsigned height_ = 0;
    std::vector<std::uint8_t> pixels_;
};
