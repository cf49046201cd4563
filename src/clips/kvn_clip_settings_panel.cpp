// The clip's settings panel: the tab bar with the Media, Shaders and Audio
// tabs, the widgets the panel needs (made once), the media combos'
// choices and the media information lines.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "clips/audio/kvn_clip_audiochannels.h"
#include "clips/kvn_clip.h"
#include "clips/kvn_clip_services.h"
#include "foundation/report/kvn_translation.h"
#include "imgui/values/kvn_imgui_fader.h"
#include "media/cache/kvn_cached_media.h"
#include "media/cache/kvn_globalmediacache.h"
#include "widgetkinds/kvn_choice.h"
#include "widgetkinds/kvn_combo.h"
#include "widgetkinds/sliders/kvn_slider.h"
#include "widgets/kvn_textbutton.h"

namespace {

constexpr std::int32_t panel_live_media_rows = 3;
constexpr std::int32_t panel_one_row = 1;
constexpr float panel_gap_px = 10.0f;
constexpr float panel_fader_height = 5.5f;
constexpr float panel_fader_maximum = 2.0f;

// The media cache's list of that combo, empty without a cache.
const wxArrayString& panel_cache_list(kvn_globalmediacache* cache, std::int32_t index) {
    // The lists are returned by reference, so the empty one has to be static to outlive the call.
    static const wxArrayString none;
    if (!cache) return none;
    if (index == kvn_clip::live_media_index) return cache->get_live_media_names();
    if (index == kvn_clip::subtitle_index) return cache->get_subtitle_entries();
    return cache->get_richtext_entries();
}

// The combo shows its own copy of the cache's list: the combo may outlive
// the cache (a clip kept past the cache's shut-down).
kvn_combo::choice_list panel_copy_list(const wxArrayString& list) { return std::make_shared<wxArrayString>(list); }

kvn_combo* panel_make_combo(kvn_globalmediacache* cache, std::int32_t index, std::int32_t rows) {
    auto* combo = new kvn_combo;
    combo->set_choices(panel_copy_list(panel_cache_list(cache, index)));
    combo->set_visible_rows(rows);
    return combo;
}

// A list the cache grew since the combo took its copy is taken again.
bool panel_follow_list(kvn_combo* combo, kvn_globalmediacache* cache, std::int32_t index) {
    const wxArrayString& list = panel_cache_list(cache, index);
    // Only the counts are compared, which is cheap enough for every draw: 4 entries in the combo
    // against 5 in the cache takes a new copy. Without a cache the combo keeps the copy it has
    // instead of being emptied.
    if (!combo || !cache || combo->entry_count() == list.GetCount()) return false;
    combo->set_choices(panel_copy_list(list));
    return true;
}

// A combo of two rows or more has told the clip of the choice already
// (its notification runs the same steps); a one-row combo is a button that
// tells nobody.
bool panel_chosen_without_notice(const kvn_combo& combo) { return combo.get_rows().size() < 2; }

// The frame rate with two decimals, whatever the locale.
std::string panel_fixed_2(double value) {
    std::array<char, 64> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 2);
    // to_chars writes no terminating zero, so the end comes from result.ptr. A value too long for
    // the 64 characters gives an empty string.
    return std::string(text.data(), result.ec == std::errc() ? result.ptr : text.data());
}

void panel_tab(const char* caption, int number, const std::string& suffix, void (kvn_clip::*draw)(const std::string&),
               kvn_clip& clip) {
    // ImGui shows only the part before ## but builds the ID from the whole label, so the number
    // keeps two tabs apart even if their captions translate to the same word.
    const wxString label = translate(caption) + wxString::Format("##%d", number);
    // ImGui wants EndTabItem only after a BeginTabItem that returned true, while EndChild must
    // follow BeginChild whatever that returned. The draw method therefore runs just for the open
    // tab.
    if (!ImGui::BeginTabItem(label.utf8_str())) return;
    ImGui::BeginChild("RenderWidgetsTabItem", ImVec2(0.0f, 0.0f), false);
    (clip.*draw)(suffix);
    ImGui::EndChild();
    ImGui::EndTabItem();
}

}  // namespace

kvn_combo* kvn_clip::get_live_media_combo() const { return live_media_combo.target(); }

kvn_combo* kvn_clip::get_richtext_combo() const { return richtext_combo.target(); }

void kvn_clip::create_media_panel_widgets() {
    kvn_globalmediacache* cache = services.media_cache();
    live_media_combo = kvn_wptr<kvn_combo>(panel_make_combo(cache, live_media_index, panel_live_media_rows));
    subtitle_combo = kvn_wptr<kvn_combo>(panel_make_combo(cache, subtitle_index, panel_one_row));
    richtext_combo = kvn_wptr<kvn_combo>(panel_make_combo(cache, richtext_index, panel_one_row));
    // The combos get their lists and selection before set_target ties them to the clip, so this
    // setup cannot come back through on_media_combo_chosen. The index given there is the one that
    // method tells the combos apart by.
    sync_media_combos();
    live_media_combo->set_target(self(), live_media_index);
    subtitle_combo->set_target(self(), subtitle_index);
    richtext_combo->set_target(self(), richtext_index);
    open_button = kvn_wptr<kvn_textbutton>(new kvn_textbutton);
    open_button->set_text(translate("Open ") + "##850...");
    reload_button = kvn_wptr<kvn_textbutton>(new kvn_textbutton);
    reload_button->set_text(translate("Reload media"));
}

void kvn_clip::destroy_media_panel_widgets() {
    // Each widget is destroyed through its handle before the handle leaves the list, as nothing
    // here could reach it afterwards. The remaining widgets then go in the reverse order of their
    // making.
    while (!media_info_lines.empty()) {
        media_info_lines.back().destroy_target();
        media_info_lines.pop_back();
    }
    reload_button.destroy_target();
    open_button.destroy_target();
    richtext_combo.destroy_target();
    subtitle_combo.destroy_target();
    live_media_combo.destroy_target();
}

void kvn_clip::forget_media_panel_state(const kvn_cached_media* old_media) {
    // An empty list is what makes draw_media_info build its lines anew, including the video and
    // audio lines, which it does not refresh for a list that is already filled.
    while (!media_info_lines.empty()) {
        media_info_lines.back().destroy_target();
        media_info_lines.pop_back();
    }
    if (old_media && old_media->get_media_kind() == kvn_media_kind::richtext && richtext_combo)
        richtext_combo->set_selection_by_text(translate("New Richtext"));
}

void kvn_clip::sync_media_combos() {
    // A clip without media counts as not_a_media: the live and subtitle combos then keep their
    // last selection, while the rich text combo goes to "New Richtext".
    const int kind = media ? media->get_media_kind() : kvn_media_kind::not_a_media;
    if (kind == kvn_media_kind::live && live_media_combo) live_media_combo->set_selection_by_text(media->get_name());
    if (kind == kvn_media_kind::text && subtitle_combo) subtitle_combo->set_selection_by_text(media->get_name());
    if (richtext_combo)
        richtext_combo->set_selection_by_text(
            translate(kind == kvn_media_kind::richtext ? "Edit Richtext" : "New Richtext"));
}

void kvn_clip::on_media_combo_chosen(std::int32_t index) {
    if (index == live_media_index && live_media_combo) {
        open_named_media(live_media_combo->get_text());
    } else if (index == subtitle_index && subtitle_combo) {
        kvn_globalmediacache* cache = services.media_cache();
        // A subtitle that cannot be opened leaves the clip's media in place, unlike
        // open_named_media, which passes the null on.
        if (kvn_cached_media* opened = cache ? cache->open_media(subtitle_combo->get_text(), false, false) : nullptr)
            set_media(opened, true);
    } else if (index == richtext_index) {
        choose_richtext();
    }
}

void kvn_clip::open_named_media(const wxString& name) {
    kvn_globalmediacache* cache = services.media_cache();
    // set_media is called in every case, with null when there is no cache or the cache opens
    // nothing, so it has to cope with null.
    set_media(cache ? cache->open_media(name, false, false) : nullptr, true);
}

void kvn_clip::choose_richtext() {
    // Rich text has no editor in this program yet: a clip showing rich
    // text keeps it; any other clip asks the media cache for the entry.
    if (!(media && media->get_media_kind() == kvn_media_kind::richtext) && richtext_combo)
        open_named_media(richtext_combo->get_text());
    // Released even when the clip keeps its rich text and no media was opened.
    release_preview_texture();
}

void kvn_clip::reload_current_media() {
    kvn_globalmediacache* cache = services.media_cache();
    if (!cache || !media) return;
    // A reload the cache could not make keeps the media the clip has.
    if (kvn_cached_media* reloaded = cache->reload_media(media->copy_media_info().GetFullPath()))
        set_media(reloaded, false);
}

void kvn_clip::open_media_with_dialog() {
    kvn_globalmediacache* cache = services.media_cache();
    // The dialog only reports whether a file was chosen; the file itself is read from the cache
    // afterwards. A cancelled dialog changes nothing on the clip.
    if (!cache || !cache->open_with_dialog(true)) return;
    load_media_file(cache->current_file().GetFullPath(), true);
    release_preview_texture();
}

void kvn_clip::draw_fx_panel(const std::string& id_suffix) {
    create_panel_widgets();
    if (!ImGui::BeginTabBar("clip_fxpanel", 0)) return;
    panel_tab("Media", 1704, id_suffix, &kvn_clip::draw_media_tab, *this);
    panel_tab("Shaders", 1713, id_suffix, &kvn_clip::draw_shaders_tab, *this);
    panel_tab("Audio", 1722, id_suffix, &kvn_clip::draw_audio_tab, *this);
    // Called before EndTabBar, so whatever it draws can still add tabs to this bar.
    draw_extra_settings();
    ImGui::EndTabBar();
}

void kvn_clip::draw_media_tab(const std::string& id_suffix) {
    // The open button stands for all the media widgets, which are made and destroyed together; the
    // combos and the reload button are used below without a check of their own.
    if (!panel_widgets_created || !open_button) return;
    const wxString suffix = wxString::FromUTF8(id_suffix.c_str());
    if (open_button->draw_imgui(suffix, {-1.0, -1.0})) open_media_with_dialog();
    kvn_globalmediacache* cache = services.media_cache();
    // If the live list has changed, the || skips the rich text list, which is then followed on a
    // later draw. The selections are set again because the combo has just been given a new list.
    if (panel_follow_list(live_media_combo.target(), cache, live_media_index) ||
        panel_follow_list(richtext_combo.target(), cache, richtext_index))
        sync_media_combos();
    const bool live_chosen = live_media_combo->draw_imgui(translate("Live Media") + "##2140");
    if (live_chosen && panel_chosen_without_notice(*live_media_combo)) open_named_media(live_media_combo->get_text());
    const bool richtext_chosen = richtext_combo->draw_imgui("##new rich text");
    if (richtext_chosen && panel_chosen_without_notice(*richtext_combo)) choose_richtext();
    // Checked only now, since the button and combos above may have just replaced or removed the
    // media.
    if (!media) return;
    ImGui::SetCursorPos(ImVec2(ImGui::GetCursorPosX(), ImGui::GetCursorPosY() + panel_gap_px));
    ImGui::TextUnformatted(translate("Video Info").utf8_str());
    draw_media_info();
    if (!media || !media->supports_reload()) return;
    ImGui::SetCursorPos(ImVec2(ImGui::GetCursorPosX(), ImGui::GetCursorPosY() + panel_gap_px));
    if (reload_button->draw_imgui(suffix, {-1.0, -1.0})) reload_current_media();
}

wxString kvn_clip::media_name_line() {
    const wxString line = translate("Name") + ":" + media->copy_media_info().GetFullPath() + " " +
                          media->get_info_text(kvn_wptr<kvn_clip>(this));
    // An empty result makes draw_media_info leave out the name line altogether.
    return line.Contains("(kvn_text)") ? wxString() : line;
}

wxString kvn_clip::fitted_name_line(const wxString& full, bool& cut) const {
    cut = false;
    const float item_width = ImGui::CalcItemWidth();
    const float font_size = ImGui::GetFontSize();
    if (full.empty() || font_size <= 0.0f) return full;
    // The real width is measured first, so a name that fits is never shortened by the rough
    // estimate below.
    if (ImGui::CalcTextSize(full.utf8_str(), nullptr, true).x <= item_width) return full;
    // A character is taken as a third of the font size. Width 240 at font size 15 gives 240 / 5 =
    // 48 characters, so n is 24 and a name of 100 is cut to 24 + 3 + 24. The max keeps a negative
    // width from becoming a huge unsigned number.
    const auto n = static_cast<std::size_t>(std::max(0, static_cast<int>(item_width / (font_size / 3.0f)) / 2));
    // The two halves would meet or overlap, so a name of up to 2 * n characters stays whole.
    if (2 * n >= full.length()) return full;
    cut = true;
    return full.Left(n) + "..." + full.Right(n);
}

// Gives exactly three lines in a fixed order: name, size, length. draw_media_info matches them to
// its holders by index, so a line that does not apply is left empty and not dropped. The media
// must not be null.
std::vector<wxString> kvn_clip::media_info_texts(const wxString& name_line) {
    std::vector<wxString> lines{
        name_line, translate("Size") + wxString::Format(":%dx%d", media->get_width(), media->get_height())};
    const float duration = media->get_frame_duration();
    // A frame duration of 40 gives 1000 / 40 = "25.00fps". A duration of zero or less gives an
    // empty line, which also avoids dividing by zero.
    lines.push_back(duration > 0.0f
                        ? translate("Length") + wxString::Format(":%u/", media->get_frame_count()) +
                              wxString::FromUTF8(panel_fixed_2(1000.0 / static_cast<double>(duration))) + "fps"
                        : wxString());
    return lines;
}

void kvn_clip::draw_media_info() {
    // The holders are registry widgets, as the other panel widgets.
    if (!media || strong_count() <= 0) return;
    const wxString full = media_name_line();
    bool cut = false;
    const std::vector<wxString> current = media_info_texts(fitted_name_line(full, cut));
    // The full set is built once per media. Later draws rewrite just the first three lines, and
    // the others stay until forget_media_panel_state empties the list.
    if (media_info_lines.empty()) {
        std::vector<wxString> all = current;
        if (!media->video_info.empty())
            all.push_back(translate("Video") + ":" + media->video_info + " / " + media->pixel_format_info + " " +
                          media->get_info_text(kvn_wptr<kvn_clip>(this)));
        if (!media->audio_info.empty()) {
            all.push_back(translate("Audio") + ":" + media->audio_info);
            all.push_back(translate("Channels") +
                          wxString::Format(":%d / %d Hz", media->audio_channels, media->audio_sample_rate));
            all.push_back(translate("Audio Bitrate") + wxString::Format(":%d", media->audio_bit_rate));
        }
        for (const wxString& text : all) {
            // The button serves only to hold its text here; the drawing is done with TextDisabled
            // below.
            auto* holder = new kvn_textbutton;
            holder->set_text(text);
            media_info_lines.emplace_back(holder);
        }
    }
    wxString block;
    for (std::size_t i = 0; i < media_info_lines.size(); ++i) {
        if (i < current.size()) media_info_lines[i]->set_text(current[i]);
        // The first line stays out of the block because it is drawn as an item of its own, which
        // lets the tooltip belong to the name alone.
        if (i > 0) block += media_info_lines[i]->get_text() + "\n";
    }
    if (!media_info_lines.front()->get_text().empty()) {
        // The text goes through "%s" because a file path may contain percent signs, which ImGui
        // would otherwise read as format codes.
        ImGui::TextDisabled("%s", static_cast<const char*>(media_info_lines.front()->get_text().utf8_str()));
        // IsItemHovered asks about the last item drawn, so this has to follow the name directly.
        // The tooltip gives the whole name when it was shortened.
        if (cut && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", static_cast<const char*>(full.utf8_str()));
    }
    ImGui::TextDisabled("%s", static_cast<const char*>(block.utf8_str()));
}

void kvn_clip::draw_audio_tab(const std::string& id_suffix) {
    if (channels) {
        const ImVec2 origin = ImGui::GetCursorPos();
        channels->set_panel_origin(origin.x, origin.y);
        if (channels->draw_outputs()) apply_audio_routing();
        // Back to the start of the tab's child window, so that the caption and the sources are
        // laid out from the top and not from where the outputs left the cursor.
        ImGui::SetCursorPos(ImGui::GetCursorStartPos());
    }
    ImGui::TextUnformatted(translate("Clip").utf8_str());
    // The outputs above are drawn even for a clip without sound; the sources, wires and faders
    // need a media with audio.
    if (!media || !media->has_audio()) {
        ImGui::TextUnformatted(translate("No Audio").utf8_str());
        return;
    }
    if (channels) {
        if (channels->draw_sources()) apply_audio_routing();
        channels->draw_wires();
    }
    draw_audio_fader(id_suffix);
    ImGui::TextUnformatted(translate("Cascaded Fade").utf8_str());
    cascading->draw_imgui(wxString::FromUTF8(("##Cascaded Fade" + id_suffix).c_str()), {-1.0, -1.0});
}

void kvn_clip::draw_audio_fader(const std::string& id_suffix) {
    const float h = ImGui::GetFrameHeight();
    float value = audio_fade->get_scaled_value();
    // The fader works on a local copy, and the slider is written only when the fader reports a
    // change. With a frame height of 20 it is 20 wide and 5.5 * 20 = 110 high.
    if (kvn_imgui_fader(("##" + id_suffix).c_str(), ImVec2(h, panel_fader_height * h), &value, -1.0f, nullptr, 0.0f,
                        panel_fader_maximum, "%.3f"))
        audio_fade->set_scaled_value(value, true);
    // IsItemActive refers to the fader just drawn. The reset comes after the write above, so on a
    // double click it wins over the value the same click set.
    if (ImGui::IsItemActive() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) audio_fade->reset_value();
}
