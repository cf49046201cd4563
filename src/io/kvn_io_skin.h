// kvn_io_skin: the XML half of a device picture of the IO programming map
// ("skin/io/<receiver>/<map>.xml" beside the PNG). The first element names
// the device in "iotype" ("keyboard", "midi" or "dmx"); each "face" child
// places one key on the picture: "x1", "y1", "x2", "y2" (opposite corners in
// picture pixels, y from the bottom, either order), the receiver's key pair
// "keyA" and "keyB", and optionally "claviature" ("white" or "black", MIDI
// skins) and "comment" (the key's name). A face without one of the six
// numbers is passed over. The face's shape on the map follows from the
// device and its size:
//   0 push button: every keyboard face, and MIDI faces that fit no rule
//   1 bar slider:  every DMX face
//   2 knob:        MIDI face as high as wide
//   3 fader:       MIDI face whose width x 4 is less than its height
//   4 white key, 5 black key: MIDI faces by their "claviature"
//
// Threads: any (no state).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class kvn_io_skin {
public:
    enum device_type : std::int32_t { keyboard = 0, midi = 1, dmx = 2 };
    enum shape_number : std::int32_t { button = 0, bar = 1, knob = 2, fader = 3, white_key = 4, black_key = 5 };

    struct face {
        // Ordered corners: x1 < x2 and y1 < y2 (or equal).
        std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        std::int32_t keyA = 0, keyB = 0;
        std::int32_t shape = button;
        std::string comment;
    };

    // The largest skin XML file read, and the most faces taken from it.
    static constexpr std::size_t max_file_bytes = std::size_t{4} << 20;
    static constexpr std::size_t max_faces = 4096;

    // What went wrong, as reported: "no keymap file" (missing, unreadable
    // or malformed XML) or "please specify type of map" (no known iotype).
    std::string error;
    device_type device = keyboard;
    std::vector<face> faces;

    // Reads the file; on failure error is set and there are no faces.
    static kvn_io_skin read_file(const std::string& utf8_path);
    // The same for a document's text.
    static kvn_io_skin read_text(const std::string& text);

    // The shape of a face of the device, width x height pixels.
    static std::int32_t shape_of(device_type device, std::int32_t width, std::int32_t height,
                                 const std::string& claviature);
    // The device an "iotype" names, if any.
    static std::optional<device_type> device_named(const std::string& iotype);

private:
    static kvn_io_skin read_document(const class TiXmlDocument& document);
};
