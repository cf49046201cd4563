// kvn_live_editor: the editor's "Live Editor" panel, a window of the
// editor's "live_linksunten" panel group and the content of its Live Editor
// tab. It shows a zoomable, pannable canvas (kvn_render_canvas) on which the
// free-standing clips lie, drawn as ImGui items scaled with the zoom. Clips
// come from its context menu ("Create Clip"), from files and clips dropped
// on it (the editor takes the drops: its window is bound to the editor) and
// from the editor's operations.
//
// The list holds weak references to the clips it made, in drawing order
// (the last one on top); the clips own themselves as widgets of the
// registry. Removing a clip hands it to the registry's removal queue, which
// deletes it at the next frame update (at once while the program shuts
// down or when there is no registry), so a clip may remove itself from
// inside its own handlers.
//
// GUI thread only; draw() inside the ImGui frame.
#pragma once
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "editor/kvn_editor_tab_content.h"
#include "foundation/refs/kvn_wptr.h"
#include "imgui/backend/kvn_render_canvas.h"
#include "imgui/docking/t_kvn_imgui_sizer_member_base.h"

class kvn_cached_media;
class kvn_clip;
class kvn_clip_services;
class kvn_editor;

class kvn_live_editor : public t_kvn_imgui_sizer_member_base, public kvn_editor_tab_content {
public:
    // The place that stands for "where the pointer is".
    static constexpr std::int32_t pointer_place = -33;
    // The place of clips made for the tracks and by remote control.
    static constexpr std::int32_t default_place = -1;
    // The size of the box "Create Clip" keeps inside the world.
    static constexpr float created_clip_size = 300.0f;
    // The panel's id and size share in the editor's group.
    static constexpr int panel_id = -1;
    static constexpr float panel_share = 0.7f;

    // The clips it makes keep the services; the editor registers the panel
    // in its group and takes it as its Live Editor tab's content. Both
    // outlive the view.
    kvn_live_editor(kvn_clip_services& clip_services, kvn_editor& editor);
    // Every clip of the list is removed, the last first; the tab has no
    // content any more.
    ~kvn_live_editor() override;
    kvn_live_editor(const kvn_live_editor&) = delete;
    kvn_live_editor& operator=(const kvn_live_editor&) = delete;

    // The panel: its window (bound to the editor), the canvas, the context
    // menu and the clips.
    void draw();
    // kvn_editor_tab_content: the panel (its group places it).
    void draw_tab(const kvn_rect& imgui_rect) override;

    // A new clip, not yet in the list.
    kvn_wptr<kvn_clip> create_clip();
    // A new clip showing media (null: none) at (x, y) in canvas units,
    // (pointer_place, pointer_place) for the pointer's place; appended.
    kvn_wptr<kvn_clip> add_clip_with_media(kvn_cached_media* media, std::int32_t x, std::int32_t y);
    // A new clip copying source (kvn_clip::copy_from with the flag) at
    // (-1, -1); appended. Throws "Null pointer" without a source.
    kvn_wptr<kvn_clip> add_clip_copy(const kvn_wptr<kvn_clip>& source, bool copy_oneshot_speed);
    // Each file the media cache opens becomes a clip at the pointer's
    // place, in the set's order; the others are skipped (the cache reports
    // them). True.
    bool add_clips_from_files(const std::set<wxString>& names);
    // False when the clip is not in the list; a preload clip stays where it
    // is and answers true. Throws "Null pointer" for an empty reference. A
    // removed clip lets go of its media at once; the clip itself goes at the
    // frame's end.
    bool remove_clip(const kvn_wptr<kvn_clip>& clip);
    // Moves the clip to the end of the list; nothing when it is not there.
    void raise_clip(const kvn_wptr<kvn_clip>& clip);
    // Every clip of the list is removed, the last first (a show that loads
    // replaces the running one).
    void remove_all_clips();

    // An eased move that centres the canvas point at zoom 1.
    void center_view_on(float x, float y);
    // Keeps a box of size (w, h) at (x, y) inside the canvas's world.
    void clamp_to_canvas(float& x, float& y, float w, float h) const;

    const std::vector<kvn_wptr<kvn_clip>>& get_clips() const { return clips; }
    const kvn_render_canvas& get_canvas() const { return canvas; }

private:
    void draw_content();
    void centre_origin_on_appearing();
    void run_canvas();
    void draw_context_menu();
    void create_clip_at(float x, float y);
    void draw_clips();
    void draw_clip(kvn_clip& clip);
    std::pair<std::int32_t, std::int32_t> pointer_canvas_position() const;
    kvn_wptr<kvn_clip> append(const kvn_wptr<kvn_clip>& clip, std::int32_t x, std::int32_t y);

    kvn_clip_services& services;
    kvn_editor& editor;
    std::vector<kvn_wptr<kvn_clip>> clips;
    kvn_render_canvas canvas;
};
