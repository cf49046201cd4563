// The cell menu's SubRip import of a cue grid: the settings panel, the
// file question and the cells written from the subtitles.
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <imgui.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/files/kvn_native_path.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "imgui/items/kvn_imgui_text_lines.h"
#include "playlist/cells/kvn_playlistitem_advance.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "playlist/subtitles/SubRipParser.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"

namespace {
// Draws the import panel and turns a SubRip file into cells from the chosen position downwards.
// When the button is pressed, import_srt_file asks for a path; import_srt_path parses it, sizes
// the grid and writes the entries in file order. Each imported entry becomes a trigger cell with
// its text, and the mode adds either an Auto Step cell in the column to its right or a second cue
// with its end time. The settings belong to the playlist, so what is set in the panel outlives the
// single frame. The row count in srt_rows_needed and the writing loop must follow the same rules,
// or cells would land below the grid.
constexpr std::int32_t srt_auto_step_code = 3;
constexpr std::int32_t srt_clear_code = 4;

std::string srt_label(const char* text, const char* id) {
    // ImGui does not show what follows "##" but includes it in the widget's ID, so two labels that
    // translate to the same words stay separate widgets. Tooltips pass an empty id.
    return std::string((wxGetTranslation(text) + id).utf8_str());
}

// The panel of the import settings; true when "Open .srt File" was pressed.
bool draw_srt_import_panel(srt_import_settings& settings, kvn_config& config) {
    // The configured fade time is read once; reading it on each frame would overwrite what the
    // user sets below.
    if (!settings.fade_in_read) {
        settings.fade_in_ms = config.get(kvn_settings::windows_misc_layer_default_fadein);
        settings.fade_in_read = true;
    }
    ImGui::PushItemWidth(100.0f * get_dpi_scale());
    ImGui::RadioButton(srt_label("No Auto Step", "##srt1").c_str(), &settings.mode, srt_import_settings::no_auto_step);
    ImGui::RadioButton(srt_label("Auto Step", "##srt2").c_str(), &settings.mode, srt_import_settings::auto_step);
    ImGui::RadioButton(srt_label("Timecode", "##srt3").c_str(), &settings.mode, srt_import_settings::timecode);
    ImGui::Checkbox(srt_label("All lines", "##srt4").c_str(), &settings.all_lines);
    ImGui::SameLine();
    ImGui::BeginDisabled(settings.all_lines);
    int range[2] = {settings.first_line, settings.last_line};
    ImGui::InputInt2(srt_label("First/Last Line", "##srt5").c_str(), range);
    ImGui::EndDisabled();
    // The last line is taken as entered and the first is lowered to it if needed: entering 9 and 4
    // gives 4 and 4, so the range is never reversed.
    settings.last_line = range[1];
    settings.first_line = std::min(range[0], range[1]);
    ImGui::DragInt(srt_label("Fade In Time(ms)", "##srt6").c_str(), &settings.fade_in_ms, 1.0f);
    ImGui::DragInt(srt_label("Background transparency", "##srt7").c_str(), &settings.background_transparency, 1.0f);
    if (ImGui::IsItemHovered()) kvn_imgui_tooltip(srt_label("0 = full transparent", "").c_str());
    ImGui::PopItemWidth();
    ImGui::Separator();
    const bool pressed = ImGui::Button(srt_label("Open .srt File", "##srt8").c_str());
    if (ImGui::IsItemHovered() && !ImGui::IsItemActive()) {
        kvn_imgui_tooltip(srt_label("More settings in Settings->Media->Supertitle", "").c_str());
    }
    // True just for the frame in which the button is pressed.
    return pressed;
}

// Tells whether the line range leaves an entry out. Both ends are included and are compared with
// the entry's own number, not its place in the list: with 3 and 5, entries 2 and 6 are skipped. If
// either end is unset, nothing is skipped.
bool srt_entry_skipped(const SubtitleEntry& entry, const srt_import_settings& settings) {
    if (settings.all_lines || settings.first_line == srt_import_settings::no_index ||
        settings.last_line == srt_import_settings::no_index) {
        return false;
    }
    return entry.number < settings.first_line || entry.number > settings.last_line;
}

// An entry numbered 0 that does not start at once gets an extra cue in front, whose Auto Step
// waits until its start time.
bool srt_lead_in(const SubtitleEntry& entry, const srt_import_settings& settings) {
    return settings.mode == srt_import_settings::auto_step && entry.number == 0 && entry.start_ms > 0;
}

// The cues the imported entries take.
std::int64_t srt_rows_needed(const std::vector<SubtitleEntry*>& entries, const srt_import_settings& settings) {
    std::int64_t rows = 0;
    for (const SubtitleEntry* entry : entries) {
        if (srt_entry_skipped(*entry, settings)) continue;
        // An entry takes one cue, one more for a lead-in, and one more in Timecode mode for its
        // end: three entries in Timecode mode take 6.
        rows += 1 + (srt_lead_in(*entry, settings) ? 1 : 0) + (settings.mode == srt_import_settings::timecode ? 1 : 0);
    }
    return rows;
}

// Does nothing when the cell is null or not a trigger cell. The entry is not const because its
// dialogue may be extracted a second time here.
void fill_srt_text_cell(kvn_playlistitem* cell, SubtitleEntry& entry, int fade_in_ms) {
    auto* trigger = dynamic_cast<kvn_playlistitem_trigger*>(cell);
    if (!trigger) return;
    trigger->set_text_or_media(translate("text"));
    // A text of nothing but bracketed words ("(music)") keeps them.
    if (entry.dialogue.empty()) entry.extract_dialogue(false, true, true);
    // Not UTF-8: no text.
    trigger->PreloadTitleTextString = wxString::FromUTF8(entry.dialogue.data(), entry.dialogue.size());
    trigger->FadeInTime = fade_in_ms;
    // The cell's own undo history starts from the imported text.
    trigger->store_undo_state(kvn_undo_mode::initial_state);
}

// The Auto Step cell's wait; its own undo history starts from it.
void set_auto_step_wait(kvn_playlistitem* cell, std::int32_t wait_ms) {
    auto* step = dynamic_cast<kvn_playlistitem_advance*>(cell);
    if (!step) return;
    step->FadeTargetTime = wait_ms;
    step->store_undo_state(kvn_undo_mode::initial_state);
}

// An Auto Step cell that waits wait_ms (plus half the frame rate in
// milliseconds) before it steps to the next cue.
void put_srt_auto_step(kvn_playlistcontainer& grid, std::uint64_t position, std::int64_t wait_ms) {
    kvn_playlistitem* cell = grid.set_new_item(position, srt_auto_step_code).target();
    const int framerate = grid.playlist().config().get(kvn_settings::performance_framerate);
    // With a frame rate of 25, a wait of 2000 ms becomes 2012.5 and is cut to 2012. The value is
    // clamped while still a double, since converting one outside the 32-bit range would be
    // undefined.
    const double wait = std::trunc(static_cast<double>(wait_ms) + framerate * 0.5);
    set_auto_step_wait(cell, static_cast<std::int32_t>(std::clamp(wait, -2147483648.0, 2147483647.0)));
}

// A cue comment as a timecode: "HH:MM:SS:00".
void set_srt_comment(kvn_playlistcontainer& grid, std::uint32_t cue, std::int32_t milliseconds) {
    // A cue without a comment widget is passed over. The last two digits are a fixed "00", so the
    // milliseconds do not appear as frames.
    if (kvn_playlistcuecomment* comment = grid.get_cue_comment_widget(static_cast<std::int32_t>(cue))) {
        comment->set_text(kvn_time_span_text(milliseconds) + ":00");
    }
}
}  // namespace

// Draws the panel on each call and goes on only when its button was pressed. The file dialog holds
// up the rest until it is answered, and the popup is closed whatever the outcome.
void kvn_playlistcontainer::import_srt_file(kvn_playlistitem& cell) {
    srt_import_settings& settings = owner->srt_settings();
    if (!draw_srt_import_panel(settings, owner->config())) return;
    // The import replaces the cell: only its position is used.
    const std::uint64_t position = cell.get_position();
    kvn_file_dialog_request request;
    request.message = translate("SRT File");
    request.wildcard = "*.srt";
    request.style = wxFD_OPEN;
    const kvn_file_dialog_answer chosen = owner->services().dialogs().show_file_dialog(nullptr, request);
    const bool changed = !chosen.confirmed || import_srt_path(chosen.path, position, settings);
    if (changed) owner->push_undo_state(false);
    ImGui::CloseCurrentPopup();
}

// Writes the entries of one file into the grid, starting at position. A file that cannot be read
// returns false before the grid is touched. No undo state is pushed here; the caller does that
// once for the whole import.
bool kvn_playlistcontainer::import_srt_path(const wxString& path, std::uint64_t position,
                                            const srt_import_settings& settings) {
    const SubRipParser parser(kvn_native_path(path).string());
    if (!parser.get_error().empty()) {
        KVN_ERROR("PL012: SRT file not read: " + path + " (" + wxString::FromUTF8(parser.get_error()) + ")");
        return false;
    }
    const std::vector<SubtitleEntry*> entries = parser.get_subtitles();
    const std::uint32_t column = kvn_position_column(position);
    std::uint32_t cue = kvn_position_cue(position);
    const auto count = static_cast<std::int64_t>(entries.size());
    const std::int64_t extra = settings.mode == srt_import_settings::auto_step  ? 1
                               : settings.mode == srt_import_settings::timecode ? count
                                                                                : 0;
    // Room for the text column and the one to its right, in every mode.
    const std::int64_t columns_wanted = std::max<std::int64_t>(column + 2, column_count());
    // The larger of two estimates counts, and the grid is not made smaller. The first covers all
    // entries, skipped ones too: 10 entries in Timecode mode from cue 4 ask for 24 cues. The
    // second counts the cues really written and matters when several entries need a lead-in.
    const std::int64_t cues_wanted =
        std::max({cue + count + extra, cue + srt_rows_needed(entries, settings), std::int64_t{cue_count()}});
    if (columns_wanted != column_count() || cues_wanted != cue_count()) resize(columns_wanted, cues_wanted);

    const bool auto_step = settings.mode == srt_import_settings::auto_step;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        SubtitleEntry& entry = *entries[index];
        // A skipped entry uses no cue, so the imported ones follow each other without holes.
        if (srt_entry_skipped(entry, settings)) continue;
        // The lead-in has a cue to itself: cue++ moves the text down one, and the text column of
        // the lead-in's cue is left alone.
        if (srt_lead_in(entry, settings))
            put_srt_auto_step(*this, kvn_pack_position(column + 1, cue++), entry.start_ms);
        fill_srt_text_cell(set_new_item(kvn_pack_position(column, cue), kvn_playlistitem_trigger::type_code).target(),
                           entry, settings.fade_in_ms);
        if (auto_step) {
            // The gap to the entry before in the file, imported or not.
            const std::int64_t gap = index == 0 ? 0 : std::int64_t{entry.start_ms} - entries[index - 1]->end_ms;
            // The wait is the entry's own duration plus the gap. An entry from 5000 to 7500 after
            // one that ended at 4000 gives 2500 + 1000 = 3500 ms; an overlap makes the gap
            // negative and shortens the wait. The arithmetic is 64-bit so that extreme times do
            // not overflow.
            put_srt_auto_step(*this, kvn_pack_position(column + 1, cue),
                              std::int64_t{entry.end_ms} - entry.start_ms + gap);
            wxLogDebug("diff %lld", static_cast<long long>(gap));
        }
        if (settings.mode == srt_import_settings::timecode) {
            // The entry takes two cues here. Starting at cue 4, its text and start time go to cue
            // 4, its end time and the cell of type 4 to cue 5, and the increment below puts the
            // next entry at cue 6.
            set_srt_comment(*this, cue++, entry.start_ms);
            set_srt_comment(*this, cue, entry.end_ms);
            set_new_item(kvn_pack_position(column, cue), srt_clear_code);
        }
        ++cue;
    }
    return true;
}
