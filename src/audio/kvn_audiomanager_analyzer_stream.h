// kvn_audiomanager_analyzer_stream: the audio output manager's stream as
// the audio analyzer sees it. The manager must outlive this object.
//
// Threads: as kvn_audioanalyzer_stream says for each member.
#pragma once
#include "audio/kvn_audioanalyzer_stream.h"

class kvn_audiomanager;

class kvn_audiomanager_analyzer_stream : public kvn_audioanalyzer_stream {
public:
    explicit kvn_audiomanager_analyzer_stream(kvn_audiomanager& manager) : manager_(manager) {}

    bool is_open() const override;
    double stream_samplerate() const override;
    std::size_t output_channel_count() const override;
    std::string selected_device_name(int side) const override;

private:
    kvn_audiomanager& manager_;
};
