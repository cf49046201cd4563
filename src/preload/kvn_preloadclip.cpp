/*
 * Implements the clip behind one place of the preload bank, with a layer of its own for the
 * settings it will be played with. Setting media adapts title, play mode and placement; in fixture
 * mode the place index, not the caller, decides track and layer. Opening registers the clip as a
 * user of its media. Closing does not end that use at once but restarts a countdown, and either
 * the countdown or a finished preview makes a closed clip leave the media. The choice lists for
 * tracks and layers are shared between clips and are filled by the first one built.
 */
#include "preload/kvn_preloadclip.h"

#include <algorithm>
#include <cmath>

#include "clips/layers/kvn_layermanager.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/report/kvn_translation.h"
#include "media/cache/kvn_cached_media.h"
#include "preload/kvn_preloadclip_services.h"
#include "widgetkinds/buttons/kvn_addbutton.h"
#include "widgetkinds/buttons/kvn_deletebutton.h"
#include "widgetkinds/buttons/kvn_editabletextbutton.h"
#include "widgetkinds/buttons/kvn_oncebutton.h"
#include "widgetkinds/buttons/kvn_playbutton.h"
#include "widgetkinds/buttons/kvn_triggerbutton.h"
#include "widgetkinds/kvn_combo.h"
#include "widgets/events/kvn_ioreceiver_widget.h"
#include "widgets/events/kvn_shift_key_reader.h"
#include "widgets/kvn_textbutton.h"

namespace {

// The IO receivers pass a value on after this settle time.
constexpr std::int32_t preloadclip_receiver_delay_ms = 10;
// The detached target id of the own Opacity slider.
constexpr std::int32_t preloadclip_detached_id = -33;
// The title drawn along the bottom of the clip in GL.
constexpr float preloadclip_title_height = 0.625f;
const kvn_color preloadclip_title_color{0.45f, 0.45f, 0.45f, 1.0f};
// Frame duration taken when the media reports none.
constexpr double preloadclip_default_frame_ms = 40.0;

// Returns the shared handle itself by reference, so that forget_choice_lists can put a new list in
// its place.
kvn_combo::choice_list& preloadclip_track_list() {
    static kvn_combo::choice_list list = std::make_shared<wxArrayString>();
    return list;
}

kvn_combo::choice_list& preloadclip_layer_list() {
    static kvn_combo::choice_list list = std::make_shared<wxArrayString>();
    return list;
}

template <typename Child>
void preloadclip_attach(kvn_preloadclip& preload, const wxString& name, Child& child, std::int32_t id) {
    // Without a strong reference the child stays unattached, and self() is not asked for.
    if (preload.strong_count() <= 0) return;
    preload.add_child(name, &child);
    child.set_target(preload.self(), id);
}

}  // namespace

kvn_preloadclip::kvn_preloadclip(kvn_clip_services& clip_services, kvn_preloadclip_services& services, unsigned index)
    : kvn_clip(clip_services), preload_services(services), place_index(index) {
    // The order matters: the combos take the lists, register_addresses dereferences the buttons,
    // and the fixture steps need the own layer and the combos.
    build_choice_lists();
    create_controls();
    own_layer = std::make_unique<kvn_layer>(preload_services.layer_services());
    if (strong_count() > 0) {
        own_layer->set_clip(kvn_wptr<kvn_clip>(this));
        own_layer->set_preload(kvn_wptr<kvn_layer_preload>(this));
    }
    register_addresses();
    set_draggable(true);
    // Read once per clip: a later change of the setting does not reach a clip that exists already.
    // It has to be set before apply_fixture_placement, whose setters test it.
    fixture_mode = preload_services.config().get(kvn_settings::io_translate_active_to_fixture_mode);
    if (fixture_mode) {
        set_own_opacity_quietly(0.0);
        apply_fixture_placement();
    }
    update_name_hint();
}

kvn_preloadclip::~kvn_preloadclip() {
    // The own layer points back at this clip as both its clip and its preload. Both links are cut
    // before the members go, so the layer does not refer to a half-destroyed clip.
    if (own_layer) {
        own_layer->set_preload({});
        own_layer->set_clip({});
    }
}

// Entry 0 of either list is the choice without a number, so entry n is track n or layer n. With 4
// tracks the track list has 5 entries; without a track manager it has just "Active Track". Filled
// lists are left alone, so a changed track count shows only after forget_choice_lists.
void kvn_preloadclip::build_choice_lists() {
    kvn_combo::choice_list& tracks = preloadclip_track_list();
    kvn_combo::choice_list& layers = preloadclip_layer_list();
    if (!tracks->empty() || !layers->empty()) return;
    tracks->Add(translate("Active Track"));
    kvn_trackmanager* manager = preload_services.track_manager();
    const int track_count = manager ? manager->track_count() : 0;
    for (int i = 1; i <= track_count; ++i) tracks->Add(translate("Track") + wxString::Format(" %u", unsigned(i)));
    layers->Add(translate("First Free"));
    for (int i = 1; i <= kvn_layermanager::layer_count(); ++i)
        layers->Add(translate("Layer") + wxString::Format(" %u", unsigned(i)));
}

// Puts in new empty lists instead of emptying the old ones, so a holder of an old list keeps its
// texts. Until the next clip is built the lists are empty, and the placement setters then refuse
// whatever index they get.
void kvn_preloadclip::forget_choice_lists() {
    preloadclip_track_list() = std::make_shared<wxArrayString>();
    preloadclip_layer_list() = std::make_shared<wxArrayString>();
}

// The reference is tied to the present list: do not keep it across forget_choice_lists.
const wxArrayString& kvn_preloadclip::track_choices() { return *preloadclip_track_list(); }
const wxArrayString& kvn_preloadclip::layer_choices() { return *preloadclip_layer_list(); }

void kvn_preloadclip::create_controls() {
    add_play_button = std::make_unique<kvn_addbutton>();
    once_play_button = std::make_unique<kvn_oncebutton>();
    trigger_play_button = std::make_unique<kvn_triggerbutton>();
    flipflop_play_button = std::make_unique<kvn_playbutton>();
    clear_settings_button = std::make_unique<kvn_deletebutton>();
    place_button = std::make_unique<kvn_textbutton>();
    title_button = std::make_unique<kvn_editabletextbutton>();
    track_number_receiver = std::make_unique<kvn_ioreceiver_widget_indexed>(preloadclip_receiver_delay_ms);
    layer_number_receiver = std::make_unique<kvn_ioreceiver_widget_indexed>(preloadclip_receiver_delay_ms);
    layer_placement = std::make_unique<kvn_combo>();
    track_placement = std::make_unique<kvn_combo>();
    layer_placement->set_choices(preloadclip_layer_list());
    track_placement->set_choices(preloadclip_track_list());
    layer_placement->set_selection(0);
    track_placement->set_selection(0);
    preloadclip_attach(*this, "Add", *add_play_button, add_id);
    preloadclip_attach(*this, "Once", *once_play_button, once_id);
    preloadclip_attach(*this, "Trigger", *trigger_play_button, trigger_id);
    preloadclip_attach(*this, "Flipflop", *flipflop_play_button, flipflop_id);
    preloadclip_attach(*this, "Tracknumber", *track_number_receiver, track_number_id);
    preloadclip_attach(*this, "Layernumber", *layer_number_receiver, layer_number_id);
    if (strong_count() <= 0) return;
    // The title gets a target but is not added as a child here; draw_overlay_controls sizes and
    // draws it.
    title_button->set_target(self(), title_id);
    add_child(translate("Place this Preload on Layer .."), layer_placement.get());
    add_child(translate("Place this Preload on Track .."), track_placement.get());
}

void kvn_preloadclip::register_addresses() {
    if (strong_count() <= 0) return;
    // Addresses carry the place number, so index 0 registers "/kvn/preload/1/Add".
    const wxString base = wxString::Format("/kvn/preload/%u/", place_index + 1);
    add_play_button->set_address(base + "Add");
    once_play_button->set_address(base + "Once");
    trigger_play_button->set_address(base + "Trigger");
    flipflop_play_button->set_address(base + "Flipflop");
}

void kvn_preloadclip::set_place_index(unsigned index) {
    // The index changes first, because both the addresses and the fixture placement are worked out
    // from it.
    place_index = index;
    register_addresses();
    if (fixture_mode) apply_fixture_placement();
}

// ---- title and choices ------------------------------------------------------

void kvn_preloadclip::set_title(const wxString& text) {
    title_button->set_text(text);
    preload_services.invalidate_names();
}

wxString kvn_preloadclip::get_title() const { return title_button->get_text(); }

// A title wins over the name of the media. With neither, the result is false and out is left as it
// was.
bool kvn_preloadclip::get_display_name(wxString& out) const {
    const wxString text = get_title();
    if (!text.empty()) {
        out = text;
        return true;
    }
    if (!get_media()) return false;
    out = get_media()->get_display_name();
    return true;
}

// Places run through the layers of one track before the next track begins. With 4 layers, place
// index 9 is track 9 / 4 + 1 = 3 and layer 9 % 4 + 1 = 2. The result counts from 1, as the choice
// lists do, and the lower bound of 1 prevents a division by zero.
int kvn_preloadclip::fixture_track() const {
    const int layers = std::max(1, kvn_layermanager::layer_count());
    return static_cast<int>(place_index / static_cast<unsigned>(layers)) + 1;
}

int kvn_preloadclip::fixture_layer() const {
    const int layers = std::max(1, kvn_layermanager::layer_count());
    return static_cast<int>(place_index % static_cast<unsigned>(layers)) + 1;
}

void kvn_preloadclip::apply_fixture_placement() {
    // The zeros are placeholders: in fixture mode the setters replace them by the track and layer
    // of the place.
    set_track_placement(0);
    set_layer_placement(0);
}

void kvn_preloadclip::set_track_placement(int index) {
    if (fixture_mode) index = fixture_track();
    // An index outside the list keeps the present selection. With 2 tracks the list ends at index
    // 2, so a fixture track of 3 changes nothing.
    if (index < 0 || index >= static_cast<int>(track_choices().size())) return;
    track_placement->set_selection(index);
}

void kvn_preloadclip::set_layer_placement(int index) {
    if (fixture_mode) index = fixture_layer();
    if (index < 0 || index >= static_cast<int>(layer_choices().size())) return;
    layer_placement->set_selection(index);
}

// 0 stands for "Active Track" here and for "First Free" in the layer getter; other values are the
// number itself, counted from 1.
int kvn_preloadclip::get_track_placement() const { return track_placement->get_selection(); }
int kvn_preloadclip::get_layer_placement() const { return layer_placement->get_selection(); }

// ---- layers -----------------------------------------------------------------

kvn_wptr<kvn_address_layer> kvn_preloadclip::get_layer() const {
    if (kvn_layer* held = held_layer.target()) return kvn_wptr<kvn_address_layer>(held);
    return get_own_layer();
}

kvn_wptr<kvn_address_layer> kvn_preloadclip::get_own_layer() const {
    if (own_layer->strong_count() <= 0) return {};
    return kvn_wptr<kvn_address_layer>(own_layer.get());
}

// Reads the own layer even while another layer is held, unlike get_layer, which prefers the held
// one.
double kvn_preloadclip::get_layer_opacity() const { return own_layer->get_opacity(); }

// The slider normally reports to this clip under fixture_opacity_id. Detaching it first keeps the
// new value from coming back as if the user had moved the slider; the target is put back
// afterwards.
void kvn_preloadclip::set_own_opacity_quietly(double value) {
    own_layer->Opacity.set_target({}, preloadclip_detached_id);
    own_layer->Opacity.setValue(static_cast<float>(value));
    if (strong_count() > 0) own_layer->Opacity.set_target(self(), fixture_opacity_id);
}

void kvn_preloadclip::set_layer_opacity(double opacity) { set_own_opacity_quietly(opacity); }

void kvn_preloadclip::take_layer_settings(const kvn_layer& layer) {
    // Detached for the same reason as in set_own_opacity_quietly: the copy may move the slider.
    own_layer->Opacity.set_target({}, preloadclip_detached_id);
    own_layer->copy_settings_from(layer);
    if (strong_count() > 0) own_layer->Opacity.set_target(self(), fixture_opacity_id);
}

void kvn_preloadclip::take_clip_settings(kvn_clip& clip) { copy_from(clip, false); }

// ---- editing ------------------------------------------------------------------

void kvn_preloadclip::clear() {
    title_button->set_text("");
    preload_services.invalidate_names();
    apply_audio_routing();
    // In fixture mode the opacity outlives a clear: a value of 0.4 is read before the defaults
    // overwrite it and written back after. The slider stays detached in between, and
    // set_own_opacity_quietly attaches it again.
    if (fixture_mode) {
        const double kept = own_layer->get_opacity();
        own_layer->Opacity.set_target({}, preloadclip_detached_id);
        own_layer->apply_default_settings();
        set_own_opacity_quietly(kept);
    } else {
        own_layer->apply_default_settings();
    }
    set_layer_placement(0);
    set_track_placement(0);
}

// Copies onto another preload, which is closed first. An empty reference or the clip itself is
// ignored.
void kvn_preloadclip::copy_to(const kvn_wptr<kvn_preloadclip>& dest_ref) {
    kvn_preloadclip* dest = dest_ref.target();
    if (!dest || dest == this) return;
    dest->close();
    dest->title_button->set_text(get_title());
    preload_services.invalidate_names();
    dest->copy_from(*this, false);
    // Media with an embedded document is replaced in the destination by what
    // export_settings_element returns, instead of staying with what copy_from gave it. A null
    // result leaves it as copied.
    if (dest->get_media() && dest->get_media()->has_embedded_document() && get_media()) {
        if (kvn_cached_media* own_copy = get_media()->export_settings_element()) dest->set_media(own_copy, true);
    }
    // With Shift held only title, clip settings and media go over, and the destination keeps its
    // layer settings, placement and keystone target. In fixture mode the placement setters ignore
    // the values passed and use the destination's own place.
    if (!preload_services.shift_key().is_shift_down()) {
        dest->take_layer_settings(*own_layer);
        dest->set_layer_placement(get_layer_placement());
        dest->set_track_placement(get_track_placement());
        dest->keystone_target_name = keystone_target_name;
    }
    preload_services.ensure_free_place();
}

void kvn_preloadclip::load_media_file(const wxString& name, bool keep_settings) {
    // The reset has to come before the load, or it would wipe the title and placement that the new
    // media brings. The base is told true in either case, since resetting is dealt with here.
    if (!keep_settings) clear();
    kvn_clip::load_media_file(name, true);
}

void kvn_preloadclip::set_media(kvn_cached_media* new_media, bool rewind) {
    kvn_cached_media* old_media = get_media();
    // Compared before the base call, while the old media is still set. A title "Intro" on media
    // named "a.mov" counts as the user's and survives a change of media; a title "a.mov" is
    // replaced by the new name.
    const bool customised = old_media && get_title() != old_media->get_display_name();
    const bool changed = new_media != old_media;
    if (changed) {
        // New media needs a new preview, so the old texture goes and the countdown starts afresh.
        preview_countdown = preview_frames;
        release_preview_texture();
    }
    kvn_clip::set_media(new_media, rewind);
    // Taking the media away ends here and leaves title, play mode and placement as they are.
    if (!new_media) return;
    if (changed && !customised) {
        title_button->set_text(new_media->get_display_name());
        preload_services.invalidate_names();
    }
    const int kind_number = new_media->get_media_kind();
    if (kind_number == kvn_media_kind::live) set_play_mode(translate("loop"));
    if (kind_number == kvn_media_kind::text) {
        kvn_config& config = preload_services.config();
        // The settings count from 0 and the choice lists from 1, hence the + 1: the defaults 7 and
        // 0 select "Layer 8" and "Track 1". An index beyond the list is ignored by the setters,
        // and fixture mode overrides both.
        set_layer_placement(config.get_int("/media/text/", "text_layer_pos", 7) + 1);
        set_track_placement(config.get_int("/media/text/", "text_track_pos", 0) + 1);
    }
    if (shown && preload_services.is_preview_tab_active()) set_preview_layer(true);
}

void kvn_preloadclip::load_media_from_library_index() {
    kvn_clip::load_media_from_library_index();
    // The clip on the held layer is given the same media, rewound, so that it does not go on with
    // the previous one.
    if (kvn_layer* held = held_layer.target()) {
        if (auto* copy = dynamic_cast<kvn_preloadclip*>(held->get_clip().target()))
            copy->set_media(get_media(), true);
        else if (kvn_clip* clip = held->get_clip().target())
            clip->set_media(get_media(), true);
    }
    // Hands the clip its present opacity under the slider's id, as though the slider had reported
    // it.
    receive_notification(
        {static_cast<float>(fixture_opacity_id), static_cast<float>(own_layer->get_opacity()), 0.0f, 4.0f});
}

void kvn_preloadclip::update_help_text() {
    kvn_clip::update_help_text();
    update_name_hint();
    // Applied anew at each call, so rich text does not keep another scale mode past the next
    // update.
    if (get_media() && get_media()->get_media_kind() == kvn_media_kind::richtext)
        own_layer->set_scale_mode_one_to_one();
}

void kvn_preloadclip::draw_overlay_controls() {
    matrix_mode_modelview();
    push_matrix();
    apply_transform();
    // Moves the origin to the left end of a strip at the bottom and squeezes only the height. With
    // bbox.y2 at 10 the strip starts at 9.375. Because x is not scaled, the title box can take the
    // width of the clip directly, and doing so at each draw follows a resized clip.
    translate_matrix(bbox.x1, bbox.y2 - preloadclip_title_height, 0.0f);
    scale_matrix(1.0f, preloadclip_title_height, 1.0f);
    set_color(preloadclip_title_color);
    kvn_rect title_box = title_button->get_bbox();
    title_box.x2 = title_box.x1 + (bbox.x2 - bbox.x1);
    title_button->set_bbox(title_box);
    title_button->draw();
    pop_matrix();
}

void kvn_preloadclip::update_name_hint() {
    set_name(shown ? wxString() : translate("Preload Clip: Click to Open Settings"));
}

bool kvn_preloadclip::store_patch_at_place(const TiXmlElement& patch) {
    return preload_services.import_patch(patch, place_index);
}

bool kvn_preloadclip::drop_files(const std::set<wxString>& names) {
    // The result is true whatever becomes of the import; failures do not come back this way.
    import_files_from(names, place_index);
    return true;
}

// The set yields the names sorted and without duplicates, so the list passed on is in name order,
// not in the order of dropping.
void kvn_preloadclip::import_files_from(const std::set<wxString>& names, unsigned start) {
    wxArrayString list;
    for (const wxString& name : names) list.Add(name);
    preload_services.open_media_files(list, start);
}

// ---- open and close ------------------------------------------------------------

void kvn_preloadclip::open() {
    if (kvn_cached_media* current = get_media()) {
        current->register_user(kvn_wptr<kvn_clip>(this));
        current->set_user_active(true, kvn_wptr<kvn_clip>(this));
    }
    seek(0.0);
    rewind_to_key_in();
    shown = true;
    update_name_hint();
    if (preload_services.is_preview_tab_active()) set_preview_layer(true);
    apply_audio_routing();
}

void kvn_preloadclip::close() {
    // Cleared first, because update_name_hint and the preview code judge by it whether the clip is
    // open.
    shown = false;
    // The flag limits release to a preview layer that is active, so closing a clip twice or
    // closing one that was never opened, as copy_to may do, releases nothing.
    if (preload_services.is_preview_tab_active() && preview_layer_active) {
        release();
        preview_layer_active = false;
    }
    // The media is not left here: drop_reference counts down from preview_frames and leaves it at
    // the end, unless a preview is finished sooner.
    preview_countdown = preview_frames;
    if (kvn_cached_media* current = get_media()) {
        set_position(position->get_value());
        const bool picture = current->get_media_kind() == kvn_media_kind::picture;
        // A one-shot standing at speed zero gets its speed back only when it is short: 124 frames
        // qualify, 125 do not. Pictures get it back regardless.
        const bool short_oneshot = is_oneshot() && is_speed_zero() && current->get_frame_count() < 125;
        if (picture || short_oneshot) restore_speed();
    }
    update_name_hint();
}

// ---- preview and media use ---------------------------------------------------------

bool kvn_preloadclip::drop_reference(bool count) {
    // Only calls with count set use up the countdown; the others just ask whether it is still
    // running. The media is left once, on the step from 1 to 0.
    if (count && preview_countdown > 0) {
        --preview_countdown;
        if (preview_countdown == 0) leave_media_quietly();
    }
    return preview_countdown > 0;
}

void kvn_preloadclip::update_preview(kvn_preview_size size, bool with_shading) {
    if (get_media()) kvn_clip::update_preview(size, with_shading);
    if (has_preview_texture()) {
        // With the texture there the wait is over. A closed clip then has no more need of its
        // media, while an open one stays registered.
        preview_countdown = 0;
        if (!shown) leave_media_quietly();
    }
}

int kvn_preloadclip::look_ahead_for(double speed, double frame_duration_ms, bool is_open) {
    if (is_open) return -1;
    // Written as a negated comparison so that NaN is caught along with zero and negative
    // durations.
    if (!(frame_duration_ms > 0.0) || !std::isfinite(frame_duration_ms))
        frame_duration_ms = preloadclip_default_frame_ms;
    // Frames per second of running time set the look-ahead, one step for each full 50. Speed 1 at
    // 40 ms gives 25 frames and a result of 1; speed 4 gives 100 frames and 3. An open clip or a
    // result that is not finite gives -1.
    const double frames = std::trunc(speed * 1000.0 / frame_duration_ms);
    if (!std::isfinite(frames)) return -1;
    return static_cast<int>(frames) / 50 + 1;
}

int kvn_preloadclip::prefetch_look_ahead() const {
    // Without media the 0 makes look_ahead_for fall back to its default frame duration.
    const double duration = get_media() ? get_media()->get_frame_duration() : 0.0;
    return look_ahead_for(get_speed(), duration, shown);
}

bool kvn_preloadclip::collect_prefetch_frames(std::vector<std::int32_t>& frames, int /*seconds*/) {
    // The caller's seconds are ignored in favour of the look-ahead worked out from speed and open
    // state.
    return kvn_clip::collect_prefetch_frames(frames, prefetch_look_ahead());
}

// Undoes the registration made by open but keeps the media itself set, so the clip can register
// again when it is next opened.
void kvn_preloadclip::leave_media_quietly() {
    if (kvn_cached_media* current = get_media()) {
        current->unregister_user(kvn_wptr<kvn_clip>(this));
        current->set_user_active(false, kvn_wptr<kvn_clip>(this));
    }
}

double kvn_preloadclip::update_audio_level() {
    // While a layer is held and the preview tab is active, the level comes straight from the fade
    // slider and the base calculation is skipped.
    if (get_media() && held_layer && preload_services.is_preview_tab_active())
        return audio_fade_slider().get_scaled_value();
    return kvn_clip::update_audio_level();
}
