// kvn_keystone2_element_content: what a mapping element shows and at which
// opacity: a helper image of the keystone skin, or its content source (the
// assigned preload, the master output, a whole track or one layer of a
// track), and the per-frame request that the source renders its preview.
//
// The element describes its choice as a kvn_keystone2_content_choice each
// time it asks. A helper image name that the skin loader refuses or cannot
// open shows the content instead; the loader is asked only once for that
// name and resolution (its one report), and the element keeps the name for
// saving. Missing tracks, layers and preloads give the black texture.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include <wx/string.h>

class kvn_keystone_content_sources;
class kvn_keystone_preload_content;

struct kvn_keystone2_content_choice {
    int type = 0;                // element type code
    int video_track_number = 0;  // -1 preload, 0 master output, n >= 1 track n
    int video_layer_number = 0;  // with a track: 0 the whole track, m >= 1 layer m
    wxString helper_texture = "Video";
    wxString helper_texture_size;
    kvn_keystone_preload_content* preload = nullptr;  // the assigned preload, null when none
    // The master output and the tracks; null while there are none (every
    // track is missing and the master output is black).
    kvn_keystone_content_sources* sources = nullptr;
};

class kvn_keystone2_element_content {
public:
    // Not empty and not "Video".
    static bool has_helper_image(const wxString& helper_texture);

    GLuint get_content_texture(const kvn_keystone2_content_choice& choice);
    float get_content_opacity(const kvn_keystone2_content_choice& choice);
    // Types 0 and 4 with no helper image shown: the preload, track or layer
    // renders its preview at the render size.
    void before_draw_and_render(const kvn_keystone2_content_choice& choice);

    // The helper image's texture, or 0 while none is shown (no name, or a
    // name the skin loader refused or could not open).
    GLuint helper_image_texture(const kvn_keystone2_content_choice& choice);

private:
    static GLuint source_texture(const kvn_keystone2_content_choice& choice);
    static bool source_exists(const kvn_keystone2_content_choice& choice, int track_number, int layer_number);

    wxString refused_name_;  // "<size>/<name>" of the last refused helper image
};
