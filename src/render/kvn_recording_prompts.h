// kvn_recording_prompts: what the master output asks the user when a
// recording starts: a message, the file to write (a file dialog that
// proposes a name) and, through the chooser it is, the compression.
//
// Who calls: kvn_render::start_recording, on the GUI thread; each call
// blocks until the user answered.
#pragma once
#include <optional>
#include <string>

#include "media/avi/avi_compression_chooser.h"

class kvn_recording_prompts : public avi_compression_chooser {
public:
    // Shows text in a message box captioned "Message" with an OK button.
    virtual void show_message(const std::string& text) = 0;
    // Asks for the AVI file to write, proposing proposed_name: the chosen
    // path, or nothing when the user cancelled.
    virtual std::optional<std::string> ask_file(const std::string& proposed_name) = 0;
};
