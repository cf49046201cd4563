// kvn_media_settings_command: the main frame's "Media - Clips, Live,
// Virtual" command around kvn_dialogmedia. It fills the dialog from the
// settings (Layer Position and Track Position shown counted from 1), brings
// the capture size fields' state in line with the virtual capture box
// (which writes that box's setting), opens the dialog at its stored place
// ("/dialogMedia/" posx, posy; the main frame's place while Ctrl is held)
// and shows it. Only after OK it writes, in this order: the dialog's place;
// "/media/ffmpeg/" prefer_external, preloaded_decoders,
// use_hardware_acceleration; "/media/swf/" ASlimit; "/media/live"
// ndi_try_receive, ndi_receive_audio, spout_try_receive, allow_yuv; the
// sender rows; "/media/live" try_visionrgb_dma, liveframe_quick_redraw;
// every live device row's opening_state ("known" or "unknown", "fail"
// stored as "unknown");
// "/media/virtual/" pure_internal; "/media/live" virtual_width,
// virtual_height; the KVNBase store's "/media/virtual/width" and height (never
// the rate); "/media/text/" text_Halignment, text_Valignment,
// text_bg_alpha, text_anchorH, text_anchorV, line_spacing, outline_width,
// text_layer_pos, text_track_pos (each the shown value less 1),
// text_standard_time, text_cut_out_text; "/media/pdf/"
// pdf_render_resolution_dpi. Cancel, Escape and the close box write
// nothing more; what the dialog wrote at once stays.
//
// The page "Live Devices" lists the devices of the media cache handed in
// (null: none). The access guard is the caller's.
//
// GUI thread only.
#pragma once

class kvn_config;
class kvn_dialogmedia;
class kvn_globalmediacache;
class kvn_modal_dialogs;
class kvn_text_style_choosers;
class wxWindow;

class kvn_media_settings_command {
public:
    kvn_media_settings_command(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_text_style_choosers& choosers,
                               kvn_globalmediacache* cache)
        : config_(config), dialogs_(dialogs), choosers_(choosers), cache_(cache) {}

    // Runs the command with parent as the dialog's parent; the code the
    // dialog ended with.
    int run(wxWindow* parent);

    void load_controls(kvn_dialogmedia& dialog);
    void store_controls(kvn_dialogmedia& dialog);

private:
    void store_camera_size(const kvn_dialogmedia& dialog);

    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvn_text_style_choosers& choosers_;
    kvn_globalmediacache* cache_;
};
