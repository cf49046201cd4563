// avi_compression_chooser: asks the user which compression an AVI file is
// written with, when the file is opened. The program answers with its
// "Video Compression" dialog; tests answer in its place.
//
// Who calls: avi_file_writer::open, on the thread that starts a recording
// (the GUI thread); the answer blocks until the user chose.
#pragma once
#include <optional>
#include <string_view>

// The compressions offered. The names are the values kept in the settings
// store ("/media/avi/" "codec").
enum class avi_codec { uncompressed, motion_jpeg, ffv1 };

std::string_view avi_codec_name(avi_codec codec);
// The codec of a stored name; uncompressed for any other text.
avi_codec avi_codec_from_name(std::string_view name);

class avi_compression_chooser {
public:
    virtual ~avi_compression_chooser() = default;
    // The chosen compression, or nothing when the user cancelled.
    virtual std::optional<avi_codec> choose_compression() = 0;
};
