// Playing a Clip Trigger: the start (at once or after the delay), the clip
// on its layer with its fade in, its address and its end conditions, the
// cue exit, the removal and the smaller running operations.
#include <algorithm>
#include <cmath>
#include <set>

#include <imgui.h>
#include <wx/log.h>

#include "clips/addresses/kvn_layer_address.h"
#include "clips/kvn_clip.h"
#include "clips/layers/kvn_layer.h"
#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "media/cache/kvn_cached_media.h"
#include "playlist/cells/kvn_playlistitem_jump_calls.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"
#include "widgetkinds/sliders/kvn_parse_number_list.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_value_fade.h"
#include "widgets/kvn_widget_conditions.h"
#include "widgets/undo/undo_suspend_scope.h"

namespace {
// Media kinds whose clips end on their last frame: picture, text, rich
// text and PDF. Every other kind ends two frames early.
const std::set<int>& kinds_without_end_correction() {
    // Built once on the first call and handed out by reference, so the lookup for each started
    // clip creates no new set.
    static const std::set<int> kinds{kvn_media_kind::picture, kvn_media_kind::text, kvn_media_kind::richtext,
                                     kvn_media_kind::pdf};
    return kinds;
}

wxString trigger_decimal(std::int64_t number) { return wxString::Format("%lld", static_cast<long long>(number)); }

ImU32 trigger_rgba(int red, int green, int blue) { return IM_COL32(red, green, blue, 255); }
}  // namespace

// Fades take their start from this engine time, and the "millis" conditions get their limits from
// it, so delays and fades count on the same clock.
std::int64_t kvn_playlistitem_trigger::now_ms() const { return grid().playlist().services().engine_time_ms(); }

// PreloadIndex counts from one and the service from zero, so a PreloadIndex of 3 asks for preload
// 2.
kvn_wptr<kvn_clip> kvn_playlistitem_trigger::find_preload() const {
    return trigger_services().find_preload_clip(PreloadIndex - 1);
}

// A filled PreloadIndexString replaces PreloadIndex on each call; with an empty one the cell keeps
// its number. Later find_preload calls rely on the number set here.
void kvn_playlistitem_trigger::draw_preload_index() {
    if (!PreloadIndexString.empty()) PreloadIndex = parse_number_list(PreloadIndexString);
}

kvn_wptr<kvn_clip> kvn_playlistitem_trigger::get_running_clip() const {
    if (!clip_layer) return {};
    return clip_layer->get_clip();
}

bool kvn_playlistitem_trigger::stop_column_clips() {
    return grid().stop_column_clips(static_cast<std::int32_t>(kvn_position_column(get_position())));
}

// ---- cue enter ------------------------------------------------------------------

void kvn_playlistitem_trigger::action() {
    // Without a delay the clip starts inside this call. Otherwise a condition on this cell sends
    // notify_delayed_start, and receive_notification then calls trigger_clip. With engine time
    // 5000 and StartDelay 2000 the condition reads "millis > 7000".
    if (StartDelay == 0) {
        trigger_clip();
        return;
    }
    const std::int64_t start_at = now_ms() + StartDelay;
    parse_condition("millis > " + trigger_decimal(start_at), self(), notify_delayed_start, true);
}

// The index is settled first, because the check, the start and the opacity must all refer to the
// same preload. If the preload or its media is missing, it returns false before anything is
// played, and the cell keeps the layer it had.
bool kvn_playlistitem_trigger::start_media_clip(double& target_opacity) {
    draw_preload_index();
    const kvn_wptr<kvn_clip> preload = find_preload();
    if (!preload || !preload->get_media()) return false;
    set_layer(trigger_services().play_preload(PreloadIndex - 1));
    target_opacity = trigger_services().preload_layer_opacity(PreloadIndex - 1);
    return true;
}

// Opens the text as a new clip and places it on the track and layer from the configuration, by
// default track 0 and layer 7. There is no preload to take an opacity from, so the fade in runs to
// 1.0.
bool kvn_playlistitem_trigger::start_text_clip(double& target_opacity) {
    const kvn_wptr<kvn_clip> clip = trigger_services().open_text_clip(PreloadTitleTextString);
    if (!clip) return false;
    kvn_config& config = grid().playlist().config();
    const std::int32_t layer = config.get_int("/media/text/", "text_layer_pos", 7);
    const std::int32_t track = config.get_int("/media/text/", "text_track_pos", 0);
    set_layer(trigger_services().place_clip(clip, track, layer));
    if (clip_layer) clip_layer->set_layer_mode_by_name("Picture In Picture");
    target_opacity = 1.0;
    return true;
}

// Runs the whole start: get a clip onto a layer, report the cell to the grid, set up the clip,
// fade it in, give the layer its address and arm the end. Later steps use clip_layer and the
// running clip, so the order matters.
void kvn_playlistitem_trigger::trigger_clip() {
    double target_opacity = 1.0;
    const bool media = is_media_mode();
    const bool started = media ? start_media_clip(target_opacity) : start_text_clip(target_opacity);
    if (!started) return;
    // A start can succeed and still leave no layer. The cell then reports an error and stops the
    // column's clips instead of going on with an empty pointer.
    if (!clip_layer) {
        KVN_ERROR(layer_warning);
        stop_column_clips();
        return;
    }
    grid().set_running(kvn_wptr<kvn_playlistitem>(this), clip_layer);
    const kvn_wptr<kvn_clip> clip = get_running_clip();
    if (!clip) return;
    if (grid().playlist().rehearsal_mode) {
        // The clip's own key points are read before the rehearsal times overwrite them. on_stop
        // writes them back through set_key_in and set_key_out, which is why the values are kept as
        // the getters deliver them and not in milliseconds.
        saved_key_in = static_cast<float>(clip->get_key_in());
        saved_key_out = static_cast<float>(clip->get_key_out());
        clip->set_key_in_ms(RehearsalInTime);
        clip->set_key_out_ms(RehearsalOutTime);
    }
    clip->set_play_mode(ClipPlayMode);
    // The mode is compared with the translated word, so ClipPlayMode has to hold the text as
    // translate returns it. Speed zero holds the clip still.
    if (ClipPlayMode == translate("stop")) clip->set_speed(0.0f);
    // Opacity is set to zero before the fade starts, so the layer doesn't show at its former
    // opacity until the fade takes over.
    clip_layer->Opacity.setValue(0.0f);
    fade_layer(0.0, target_opacity, FadeInTime);
    const std::uint32_t column = kvn_position_column(get_position());
    const std::uint32_t cue = kvn_position_cue(get_position());
    // Column and row count from one in the address: column 0 with cue 2 becomes "column/1/row/3".
    clip_layer->set_address("/kvn/playlist/container/active/column/" + trigger_decimal(column + 1) + "/row/" +
                            trigger_decimal(static_cast<std::int64_t>(cue) + 1) + "/layer/active");
    // The media kind of the clip that was started: the preload's in media
    // mode, the text clip's otherwise.
    const kvn_wptr<kvn_clip> started_clip = media ? find_preload() : clip;
    const kvn_cached_media* started_media = started_clip ? started_clip->get_media() : nullptr;
    // Without known media this is false, and the clip then ends two frames early like a moving
    // one.
    const bool exact_end = started_media && kinds_without_end_correction().contains(started_media->get_media_kind());
    arm_end_conditions(*clip, exact_end);
}

// Uses clip_layer unchecked, so callers must make sure that it is set.
void kvn_playlistitem_trigger::fade_layer(double from, double to, std::int32_t duration_ms) {
    clip_layer->Opacity.get_value_fade().start(static_cast<double>(now_ms()), from, to, duration_ms, to,
                                               kvn_fade_kind::linear_to_rate);
}

// Puts the end conditions on the clip as text formulas. The modes "default" and "auto" always get
// them; any other mode gets them only when the cell directly below is empty, since otherwise the
// clip runs on until the cue exit deals with it.
void kvn_playlistitem_trigger::arm_end_conditions(kvn_clip& clip, bool exact_end) {
    const bool repeats = ClipTriggerMode == translate("default") || ClipTriggerMode == translate("auto");
    const std::uint32_t column = kvn_position_column(get_position());
    const std::uint32_t cue = kvn_position_cue(get_position());
    const bool last_cue = !grid().get_item(kvn_pack_position(column, cue + 1));
    if (!last_cue && !repeats) return;
    wxString end = "end_as_ms";
    // RepeatPlayback counts the extra passes, so 2 means three runs. With an end of 10000 ms,
    // frames of 40 ms and FadeOutTime 500, the limit is 10000*3 - 80 - 500 = 29420 ms of progress
    // for a clip that ends early.
    if (repeats) end += "*" + trigger_decimal(static_cast<std::int64_t>(RepeatPlayback) + 1);
    if (!exact_end) end += "- one_frame_in_ms*2";
    clip.parse_condition("(progress_as_ms)>=(" + end + ")-" + trigger_decimal(FadeOutTime), self(), notify_clip_end,
                         true);
    // The removal leaves out FadeOutTime and so comes when the fade out is over: in the example
    // above at 29920 ms, 500 ms after the fade began.
    if (ClearOnEnd) clip.parse_condition("(progress_as_ms)>=(" + end + ")", self(), notify_clear, true);
}

// ---- notifications and the clip's end -------------------------------------------

void kvn_playlistitem_trigger::receive_notification(const t_widget_notification& notification) {
    switch (static_cast<std::int32_t>(notification.id)) {
        case notify_clip_end:
            if (get_running_clip()) on_clip_end();
            break;
        case notify_clear: on_stop(); break;
        case notify_play_next: grid().play_func(false); break;
        case notify_delayed_start: trigger_clip(); break;
        default: break;
    }
}

// The fade begins at the present opacity, so an unfinished fade in turns round without a jump. In
// "auto" mode the play request goes out as the fade out begins, not when it is done, so the next
// cue can overlap it.
void kvn_playlistitem_trigger::on_clip_end() {
    if (clip_layer) fade_layer(clip_layer->get_opacity(), 0.0, FadeOutTime);
    if (ClipTriggerMode == translate("auto")) grid().playlist().request_play();
}

// Measures the position against a single clip end and takes no account of RepeatPlayback. With an
// end of 10000 ms it fires at 9500 for FadeOutTime 500; with FadeOutTime 0 it fires two frames
// before the end, at 9920 for frames of 40 ms.
void kvn_playlistitem_trigger::play_next_at_clip_end() {
    const kvn_wptr<kvn_clip> clip = get_running_clip();
    if (!clip) return;
    const wxString before_end = FadeOutTime >= 1 ? trigger_decimal(FadeOutTime) : wxString("one_frame_in_ms*2");
    clip->parse_condition("(position_as_ms)>=(end_as_ms - " + before_end + ")", self(), notify_play_next, true);
}

// ---- cue exit -------------------------------------------------------------------

void kvn_playlistitem_trigger::post_action() {
    if (!get_running_clip()) return;
    const std::uint32_t column = kvn_position_column(get_position());
    const std::uint32_t cue = kvn_position_cue(get_position());
    const std::int32_t pointer = grid().get_cue_pointer();
    // A negative pointer means no played cell. It must not reach the cast to unsigned, which would
    // turn it into a huge cue number.
    const kvn_wptr<kvn_playlistitem> played =
        pointer >= 0 ? grid().get_item(kvn_pack_position(column, static_cast<std::uint32_t>(pointer)))
                     : kvn_wptr<kvn_playlistitem>();
    if (!(played && played->Type == type_code)) {
        if (later_trigger_takes_over(column, cue)) return;
        wxLogDebug("pl2: item %i,%i gap but no next trigger to be current", static_cast<int>(column),
                   static_cast<int>(cue));
    }
    stop_path();
}

// Walks down the column from the cell below this one and stops at the first cell that decides: a
// trigger gives true, a jump back gives false. Empty cells and other types are passed over, and
// reaching the end gives false.
bool kvn_playlistitem_trigger::later_trigger_takes_over(std::uint32_t column, std::uint32_t cue) const {
    const std::uint32_t cues = grid().cue_count();
    for (std::uint32_t below = cue + 1; below < cues; ++below) {
        const kvn_wptr<kvn_playlistitem> cell = grid().get_item(kvn_pack_position(column, below));
        if (!cell) continue;
        if (cell->Type == type_code) {
            wxLogDebug("pl2: item %i,%i skip remove, wait for next trigger to be current", static_cast<int>(column),
                       static_cast<int>(cue));
            return true;
        }
        const auto* condition = dynamic_cast<const kvn_playlistitem_jump_calls*>(cell.target());
        // A jump to this cue or above it leads away before any trigger further down is reached.
        // From cue 2, a jump to 1 ends the search, while a jump to 5 lets it go on.
        if (condition && condition->get_jump_target() <= static_cast<std::int32_t>(cue)) return false;
    }
    return false;
}

// Fades the layer out and, with ClearOnEnd, has it removed once FadeOutTime has passed. Without
// ClearOnEnd the layer stays in place, and with FadeOutTime 0 its opacity isn't touched either.
void kvn_playlistitem_trigger::stop_path() {
    if (clip_layer && FadeOutTime > 0) fade_layer(clip_layer->get_opacity(), 0.0, FadeOutTime);
    if (!ClearOnEnd) return;
    const kvn_wptr<kvn_clip> clip = get_running_clip();
    if (clip) clip->parse_condition("millis > " + trigger_decimal(now_ms() + FadeOutTime), self(), notify_clear, true);
}

void kvn_playlistitem_trigger::on_stop() {
    if (!clip_layer) return;
    const kvn_wptr<kvn_clip> clip = get_running_clip();
    // The value -33 marks key points that were never saved, so clips started outside rehearsal
    // keep theirs. The restore has to come before remove_layer, while the clip can still be
    // reached through its layer.
    if (clip && saved_key_in != -33.0f && saved_key_out != -33.0f) {
        clip->set_key_in(saved_key_in);
        clip->set_key_out(saved_key_out);
    }
    // A later run must not write these key points into its clip again.
    saved_key_in = -33.0f;
    saved_key_out = -33.0f;
    grid().playlist().services().remove_layer(clip_layer);
}

// ---- pause, preparation, selection, remaining time, address ----------------------

void kvn_playlistitem_trigger::set_paused(bool paused) {
    if (const kvn_wptr<kvn_clip> clip = get_running_clip()) clip->set_stopped(paused);
}

void kvn_playlistitem_trigger::prepare_play() {
    draw_preload_index();
    const kvn_wptr<kvn_clip> preload = find_preload();
    // Creates the decoders ahead of the start; get_progress_marks reads their count for the mark
    // at the cell's left edge.
    if (preload && preload->get_media()) preload->get_media()->create_preloaded_decoders();
}

void kvn_playlistitem_trigger::reset_cache() {
    // The corrections below are housekeeping and not edits by the user, so they are kept out of
    // the undo history.
    undo_suspend_scope quiet;
    if (const kvn_wptr<kvn_clip> preload = find_preload()) {
        const auto length = static_cast<std::int32_t>(preload->get_length_ms());
        if (length != 0) {
            // Both times at -33 mean that no rehearsal range was set yet, and the range becomes
            // the whole clip.
            if (RehearsalInTime == -33 && RehearsalOutTime == -33) {
                RehearsalOutTime = length;
                RehearsalInTime = 0;
            }
            // The in time is limited first because it is the lower bound for the out time;
            // std::clamp needs a lower bound that isn't above the upper one. With length 8000, in
            // 9000 and out 3000, both end at 8000.
            RehearsalInTime = std::clamp(RehearsalInTime, 0, std::max(length, 0));
            RehearsalOutTime = std::clamp(RehearsalOutTime, RehearsalInTime, std::max(length, RehearsalInTime));
        }
    }
    trigger_services().deselect_preloads();
}

// Before the start the cell reports the preload's length plus the full StartDelay, so 8000 ms with
// a delay of 2000 gives 10000. This sum doesn't shrink while the delay is running.
std::int32_t kvn_playlistitem_trigger::get_remaining_ms() {
    if (const kvn_wptr<kvn_clip> clip = get_running_clip()) return static_cast<std::int32_t>(clip->get_remaining_ms());
    if (const kvn_wptr<kvn_clip> preload = find_preload()) {
        return static_cast<std::int32_t>(static_cast<double>(preload->get_length_ms()) + StartDelay);
    }
    return 0;
}

// Takes "layer" in any case, skips the name after it and leaves the remaining tokens to the layer.
// The tokenizer has moved on even when the result is empty.
kvn_wptr<kvn_widget> kvn_playlistitem_trigger::resolve_address(wxStringTokenizer& tokens) {
    if (!tokens.HasMoreTokens()) return {};
    const wxString first = tokens.GetNextToken();
    if (tokens.HasMoreTokens()) tokens.GetNextToken();  // "active": any layer name reaches the cell's layer
    if (!clip_layer || !first.IsSameAs("layer", false)) return {};
    return kvn_layer_address::resolve_below(kvn_wptr<kvn_address_layer>(clip_layer.target()), tokens);
}

// ---- drawing --------------------------------------------------------------------

kvn_playlistitem_trigger::progress_marks kvn_playlistitem_trigger::get_progress_marks() {
    progress_marks marks;
    if (const kvn_wptr<kvn_clip> clip = get_running_clip()) {
        marks.bar = clip->get_position();
    } else if (const kvn_wptr<kvn_clip> preload = find_preload()) {
        kvn_cached_media* media = preload->get_media();
        // Only media that can have preloaded decoders get a mark: 1 when some are ready, -1 when
        // there are none. For other media the mark is left as it was.
        if (media && media->supports_preloaded_decoders()) {
            marks.decoder_mark = media->get_preloaded_decoder_count() != 0 ? 1 : -1;
        }
    }
    if (conditions) {
        for (const t_widget_condition& pending : conditions->list()) {
            // A waiting start shows as a fixed tenth of the bar, whatever time is left, and
            // replaces the position of a clip still running.
            if (pending.number == notify_delayed_start) marks.bar = 0.1;
        }
    }
    return marks;
}

void kvn_playlistitem_trigger::draw_progress(double& progress) {
    const progress_marks marks = get_progress_marks();
    // The caller gets the bar value as it is; only the drawing below limits it to the cell's
    // width.
    progress = marks.bar;
    const auto& rect = get_cell_rect();
    const float height = rect[3] - rect[1];
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (marks.decoder_mark != 0) {
        // Sizes follow the cell's height: at 40 pixels the decoder strip is 4 wide and the
        // progress bar 8 high.
        list->AddRectFilled(ImVec2(rect[0], rect[1]), ImVec2(rect[0] + 0.1f * height, rect[3]),
                            marks.decoder_mark > 0 ? trigger_rgba(0, 255, 0) : trigger_rgba(153, 0, 0));
    }
    if (marks.bar > 0.0) {
        const float right = rect[0] + (rect[2] - rect[0]) * static_cast<float>(std::min(1.0, marks.bar));
        list->AddRectFilled(ImVec2(rect[0], rect[3] - 0.2f * height), ImVec2(right, rect[3]),
                            trigger_rgba(255, 255, 0));
    }
}

// Gives the rehearsal times as fractions of the preload's length, so 2000 of 8000 ms becomes 0.25.
// On false both outputs are left unchanged.
bool kvn_playlistitem_trigger::get_rehearsal_marks(double& in_fraction, double& out_fraction) {
    if (!grid().playlist().rehearsal_mode) return false;
    const kvn_wptr<kvn_clip> preload = find_preload();
    if (!preload) return false;
    const auto length = static_cast<std::int32_t>(preload->get_length_ms());
    // A preload without length has no place for marks.
    if (length <= 0) return false;
    // The shortened times are written back to the fields, so drawing a cell whose preload has
    // become shorter changes its stored range.
    RehearsalInTime = std::min(RehearsalInTime, length);
    RehearsalOutTime = std::min(RehearsalOutTime, length);
    in_fraction = static_cast<double>(RehearsalInTime) / length;
    out_fraction = static_cast<double>(RehearsalOutTime) / length;
    return true;
}

void kvn_playlistitem_trigger::rehearsal_key() {
    double in_fraction = 0.0;
    double out_fraction = 0.0;
    if (!get_rehearsal_marks(in_fraction, out_fraction)) return;
    const auto& rect = get_cell_rect();
    const float height = rect[3] - rect[1];
    const float x_in = rect[0] + (rect[2] - rect[0]) * static_cast<float>(in_fraction);
    const float x_out = rect[0] + (rect[2] - rect[0]) * static_cast<float>(out_fraction);
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Both marks lie inside the range: the first grows to the right from the in point, the second
    // to the left from the out point. The outer edges are therefore the exact times.
    list->AddRectFilled(ImVec2(x_in, rect[1]), ImVec2(x_in + 0.25f * height, rect[3]), trigger_rgba(255, 161, 0));
    list->AddRectFilled(ImVec2(x_out - 0.25f * height, rect[1]), ImVec2(x_out, rect[3]), trigger_rgba(255, 161, 0));
}
