// kvn_capture_prompts: the program's answers when a recording starts: the
// message box, the file dialog "Avi file to write to" (no parent, the
// current folder, wildcard "*.avi") and the dialog "Video Compression",
// which shows the last compression chosen ("/media/avi/" "codec") and keeps
// a new choice there.
//
// GUI thread only; the dialogs and the store outlive it.
#pragma once
#include "render/kvn_recording_prompts.h"

class kvn_config;
class kvn_modal_dialogs;

class kvn_capture_prompts : public kvn_recording_prompts {
public:
    kvn_capture_prompts(kvn_modal_dialogs& dialogs, kvn_config& config) : dialogs_(dialogs), config_(config) {}

    void show_message(const std::string& text) override;
    std::optional<std::string> ask_file(const std::string& proposed_name) override;
    std::optional<avi_codec> choose_compression() override;

private:
    kvn_modal_dialogs& dialogs_;
    kvn_config& config_;
};
