// kvn_media_factory: how the global media cache turns a file name into a
// media. It decides the kind from the name (and, for movies, from probes
// of the file) and makes an unopened media of a kind. The media kinds plug
// in here: each registers the constructor of its kind number, the HAP and
// FFmpeg kinds their probes, the picture-folder kind its sequence question
// and the rich-text kind its editor. A kind that has registered nothing
// makes no media, so its files fail through the cache's normal
// "Cannot open" report.
//
// The media cache's composition owns the program's factory, registers the
// kinds into it and hands it to the cache when it makes it.
//
// Threads: registration before the cache opens media; the rest wherever the
// cache opens media (the GUI thread in practice).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class kvn_cached_media;

class kvn_media_factory {
public:
    using constructor = std::function<std::unique_ptr<kvn_cached_media>()>;
    using file_probe = std::function<bool(const wxFileName& file)>;
    // Opens the editor of a new rich text and answers the name the media is
    // stored under ("(kvn_no_richtext)" when the user made none).
    using richtext_editor = std::function<wxString(kvn_cached_media& media, const wxString& name)>;

    void register_constructor(int kind, constructor make);
    // A new media of that kind (kvn_media_kind numbers), null when no kind
    // registered that number.
    std::unique_ptr<kvn_cached_media> make(int kind) const;
    // Whether a kind registered that number.
    bool makes(int kind) const;

    // Whether the file is a decodable HAP movie.
    file_probe hap_probe;
    // Whether FFmpeg can open the file.
    file_probe ffmpeg_can_open;
    // Whether a picture starts a numbered sequence (may ask the user).
    file_probe detect_image_sequence;
    richtext_editor open_richtext_editor;
    // The names of the live devices of this machine, in their order
    // (registered by the live kind; empty: none).
    std::function<std::vector<std::string>()> list_live_devices;

    // The kind number for a file name; the first rule that matches decides.
    // Never 0, 1 or 4: picture folders come from open_media, live inputs
    // only through open_live_media. An existing name that is no regular
    // file (a folder, a FIFO, a device) is 10 without probing it.
    int kind_for_file(const wxFileName& file) const;

private:
    std::map<int, constructor> constructors;
};
