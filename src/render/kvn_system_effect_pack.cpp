/*
 * Turns an effect pack into one normalized source text per shader stage. Each stage's file is
 * looked up by wildcard inside the archive, read whole as bytes, stripped of a byte order mark and
 * then rewritten with uniform line ends. A stage that cannot be found or opened is skipped without
 * an error.
 */
#include "render/kvn_system_effect_pack.h"

#include <wx/filesys.h>
#include <wx/stream.h>

#include <memory>
#include <string>

namespace {

std::string read_effect_stream(wxInputStream& stream) {
    std::string bytes;
    char chunk[4096];
    while (stream.CanRead()) {
        stream.Read(chunk, sizeof chunk);
        const std::size_t got = stream.LastRead();
        // A read that yields nothing ends the loop even if the stream still claims to be readable.
        if (got == 0) break;
        bytes.append(chunk, got);
    }
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    return bytes;
}

// Every line followed by one line feed.
std::string effect_stage_lines(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size() + 1);
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            text.append(bytes, at, std::string::npos);
            text += '\n';
            break;
        }
        text.append(bytes, at, end - at);
        text += '\n';
        // CR LF is consumed as one break, a lone CR or LF as one each: "a", CR LF, "b" becomes
        // "a", LF, "b", LF.
        at = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return text;
}

}  // namespace

shader_stage_set read_effect_pack_stages(const wxString& pack_file) {
    shader_stage_set stages;
    wxFileSystem files;
    for (std::size_t stage = 0; stage < shader_stage_count; ++stage) {
        files.ChangePathTo(pack_file + "#zip:effects/", true);
        const wxString entry = files.FindFirst(wxString::FromUTF8(stages.file_pattern[stage]), wxFILE);
        if (entry.empty()) continue;
        const std::unique_ptr<wxFSFile> file(files.OpenFile(entry));
        if (!file || !file->GetStream()) continue;
        stages.source[stage] = effect_stage_lines(read_effect_stream(*file->GetStream()));
    }
    return stages;
}
