// The Clip Trigger cell's texts with fake preloads: the description of a
// movie preload line by line, of a picture preload and of an empty place,
// the labels of the modes, the rehearsal range filled on the first label,
// and the lines about a media.
#include <memory>
#include <string>
#include <vector>

#include <wx/tokenzr.h>

#include "clips/kvn_clip_fixture.h"
#include "foundation/math/kvn_timecode.h"
#include "kvn_playlist_fixture.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"
#include "support/kvn_fake_track_services.h"

namespace kvn_playlist_test {
namespace {

// A media of a given size that, as a movie, prepares decoders ahead.
class described_media final : public kvn_test::clip_fake_media {
public:
    // The base takes no size, so width and height are set here. The duration is in milliseconds
    // for one frame: the 40.0f used below gives 25 frames a second.
    described_media(int w, int h, unsigned frames, float duration, int kind) : clip_fake_media(frames, duration, kind) {
        width = w;
        height = h;
    }
    bool supports_preloaded_decoders() const override { return get_media_kind() == kvn_media_kind::movie; }
};

// Splits at line breaks and keeps empty parts, also the one after a final break: "a\n" gives "a"
// and "". Expected lists that end in "" therefore check that the text ends in a line break.
std::vector<std::string> lines_of(const wxString& text) {
    std::vector<std::string> lines;
    wxStringTokenizer tokens(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (tokens.HasMoreTokens()) lines.emplace_back(tokens.GetNextToken().utf8_str());
    return lines;
}

// Keeps what the fake services hand to the cells: the medias by unique_ptr, the clips and layers
// by kvn_wptr, whose targets have to be destroyed by hand. A test sizes the grid, makes a trigger
// and then adds a preload, or none for an empty place.
class PlaylistTriggerTextsTest : public playlist_fixture {
protected:
    // Layers go before clips, and both go before the base fixture is torn down. The medias and the
    // two services are members, so they still exist while the clips and layers made with them are
    // destroyed.
    void TearDown() override {
        for (kvn_wptr<kvn_layer>& layer : layers) layer.destroy_target();
        for (kvn_wptr<kvn_clip>& clip : clips) clip.destroy_target();
        playlist_fixture::TearDown();
    }
    // The vector holds pointers, so a returned reference stays valid when a later call makes the
    // vector grow.
    described_media& add_media(int w, int h, unsigned frames, float duration, int kind) {
        medias.push_back(std::make_unique<described_media>(w, h, frames, duration, kind));
        return *medias.back();
    }
    // The preload at the 0-based place with the label name.
    kvn_clip& add_preload(std::int32_t place, const wxString& name, unsigned frames = 250,
                          int kind = kvn_media_kind::movie) {
        // Only a movie gets a frame duration; a picture gets 0. The default movie of 250 frames at
        // 40 ms runs for about 10 seconds.
        described_media& media = add_media(1920, 1080, frames, kind == kvn_media_kind::movie ? 40.0f : 0.0f, kind);
        media.set_filename(wxFileName("/shows/media/" + name + ".mp4"));
        // Made with new and entered in clips below, so that TearDown destroys it; nothing else in
        // the fixture does.
        auto* clip = new kvn_clip(clip_services);
        clip->set_media(&media, true);
        clips.emplace_back(clip);
        services.preloads[place] = clips.back();
        services.display_names[place] = name;
        // names is a plain list indexed by place, so the places before this one are filled with
        // "?". Place 2 in an empty list makes it three long, with the name last.
        if (services.names.size() <= static_cast<std::size_t>(place)) services.names.resize(place + 1, "?");
        services.names[static_cast<std::size_t>(place)] = name;
        return *clip;
    }
    kvn_layer& add_layer(std::int32_t place) {
        auto* layer = new kvn_layer(layer_services);
        layers.emplace_back(layer);
        services.preload_layers[place] = layers.back();
        return *layer;
    }
    // Puts a new trigger in column 0 of a grid that already has this cue. The new cell points at
    // the place of its own cue, so cue 2 shows place 3 without PreloadIndex being set. The cast to
    // a reference throws if the grid made another type.
    kvn_playlistitem_trigger& trigger(std::uint32_t cue) {
        grid().set_new_item(kvn_pack_position(0, cue), kvn_playlistitem_trigger::type_code);
        return dynamic_cast<kvn_playlistitem_trigger&>(*grid().get_item(kvn_pack_position(0, cue)));
    }

    kvn_test::clip_fake_services clip_services;
    kvn_test::default_track_services layer_services;
    std::vector<std::unique_ptr<described_media>> medias;
    std::vector<kvn_wptr<kvn_clip>> clips;
    std::vector<kvn_wptr<kvn_layer>> layers;
};

// The values come from the clip and the layer themselves, so a changed default does not break the
// test; what is fixed is the wording, the order and the number format of the lines.
TEST_F(PlaylistTriggerTextsTest, AMoviePreloadIsDescribedLineByLine) {
    grid().resize(1, 4);
    kvn_playlistitem_trigger& cell = trigger(2);  // place 3, 0-based 2
    kvn_clip& preload = add_preload(2, "intro");
    // The middle slot holds the name for no effect. It is skipped and the shown effects are
    // numbered in sequence, so Glow is Effect1 although it sits in the third slot.
    preload.set_effect_names({"Blur", kvn_clip::no_effect_name(), "Glow"});
    kvn_layer& layer = add_layer(2);
    const auto [x, y] = layer.get_translation();
    // The frame duration that add_preload gives a movie; the time stamps expected below have to be
    // formed with the same value.
    const float f = 40.0f;
    const auto key_in = static_cast<std::int32_t>(preload.get_key_in_frame());
    const auto key_out = static_cast<std::int32_t>(preload.get_key_out_frame());
    const std::vector<std::string> lines = lines_of(cell.get_description());
    // Taken from the function that the media test further down checks against literal lines. Here
    // it only matters that the block stands between the heading and the key lines.
    const std::vector<std::string> media_lines =
        lines_of(kvn_playlistitem_trigger::media_info_text(&cell, medias[0].get()));
    // The heading counts places from 1, so the preload stored at 2 is called Preload 3.
    std::vector<std::string> expected{"Preload 3 (intro)", ""};
    expected.insert(expected.end(), media_lines.begin(), media_lines.end());
    const std::vector<std::string> rest{
        "Key In: " + std::string(format_time_with_frame(key_in, f).utf8_str()) + " (frame: " + std::to_string(key_in) +
            ")",
        "Key Out: " + std::string(format_time_with_frame(key_out, f).utf8_str()) +
            " (frame: " + std::to_string(key_out) + ")",
        "Speed: 1.000000",
        "Play Mode: oneshot",
        "Status: Stop",
        "",
        "Opacity: " + std::string(wxString::Format("%f", layer.get_opacity()).utf8_str()),
        "TranslationX: " + std::string(wxString::Format("%f", x).utf8_str()),
        "TranslationY: " + std::string(wxString::Format("%f", y).utf8_str()),
        "Scale: " + std::string(wxString::Format("%f", layer.get_scale()).utf8_str()),
        "ScaleXY: " + std::string(wxString::Format("%f", layer.get_scale_xy()).utf8_str()),
        "Rotation: " + std::string(wxString::Format("%f", layer.get_rotation()).utf8_str()),
        "Blit Mode: " + std::string(layer.Mode.get_text().utf8_str()),
        "Aspect Ratio: " + std::string(layer.AspectMode.get_text().utf8_str()),
        "Repeat: " + std::string(layer.Tiling.get_text().utf8_str()),
        "",
        "Effect0: Blur",
        "Effect1: Glow",
        ""};
    // The media text's own final line break and the one after it.
    expected.pop_back();
    expected.push_back("");
    expected.insert(expected.end(), rest.begin(), rest.end());
    // Compares the whole list, so a line that is missing, added or moved fails the test.
    EXPECT_EQ(lines, expected);
    // Frames count from 0, so the last of 250 is 249. Without this check a wrong key out frame
    // would pass, as the expected text is built from the same value.
    EXPECT_EQ(key_out, 249);
}

TEST_F(PlaylistTriggerTextsTest, APicturePreloadOrAnEmptyPlaceIsOnlyTheSentence) {
    grid().resize(1, 2);
    kvn_playlistitem_trigger& picture = trigger(0);
    // The place is filled, but with a still of one frame. The description falls back to the plain
    // sentence, while the label still takes the display name.
    add_preload(0, "still", 1, kvn_media_kind::picture);
    EXPECT_EQ(picture.get_description(), "This Item will Trigger a Preload Clip");
    picture.update_label();
    EXPECT_EQ(picture.get_text(), "still");

    kvn_playlistitem_trigger& empty = trigger(1);
    empty.PreloadIndex = 65535;  // from a file: far past the bank
    EXPECT_EQ(empty.get_description(), "This Item will Trigger a Preload Clip");
    empty.update_label();
    EXPECT_EQ(empty.get_text(), wxString::FromUTF8("\xef\x81\xb1 Trigger Clip"));
    // PreloadIndex counts from 1 and the services count from 0, so 65535 is asked for as 65534.
    EXPECT_EQ(services.looked_up_places.back(), 65534) << "looked up, never made";
}

using PlaylistCellXmlTriggerTextsTest = PlaylistTriggerTextsTest;

TEST_F(PlaylistCellXmlTriggerTextsTest, APlaceFarPastTheBankFromAFileIsAnEmptyPlace) {
    grid().resize(1, 1);
    kvn_playlistitem_trigger& cell = trigger(0);
    // A preload at the first place, where the cell points before loading. If the loaded index were
    // dropped or wrapped to the start, "intro" would appear in the label.
    add_preload(0, "intro");
    const auto element = parse(
        "<PlaylistItemTrigger PreloadTriggerTextOrMedia=\"media\" PreloadIndex=\"65535\" "
        "PreloadIndexString=\"65000-65535\" />");
    cell.load_xml(element.get(), 0);
    // The file gives a range as well as an index, so any place from 65000 to 65535 is accepted.
    EXPECT_GE(cell.PreloadIndex, 65000);
    EXPECT_LE(cell.PreloadIndex, 65535);
    EXPECT_EQ(cell.get_text(), wxString::FromUTF8("\xef\x81\xb1 Trigger Clip"));
    EXPECT_EQ(cell.get_description(), "This Item will Trigger a Preload Clip");
    // The value -33 marks an unset time. With no preload at the place there is no length to fill
    // in.
    EXPECT_EQ(cell.RehearsalOutTime, -33);
    // Place 0 may be looked up before the file is loaded; after that the lowest place is 65000 - 1
    // = 64999.
    for (std::int32_t place : services.looked_up_places) EXPECT_TRUE(place == 0 || place >= 64999) << place;
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistTriggerTextsTest, TheLabelFollowsCellTextThenTheModeAndFillsAnUnsetRehearsalRangeOnce) {
    grid().resize(1, 1);
    kvn_playlistitem_trigger& cell = trigger(0);
    // 300 frames of 40 ms make 12000 ms. The check below leaves room for a length that is a frame
    // or two shorter.
    const auto length = static_cast<std::int32_t>(add_preload(0, "intro", 300).get_length_ms());  // about 12 s
    ASSERT_GT(length, 11900);
    struct row {
        const char* cell_text;
        const char* mode;
        const char* display_name;
        const char* title_text;
        std::string label;
        std::int32_t rehearsal_out;
    };
    // The cell's own text wins and leaves the range unset. In media mode the range is filled even
    // when the display name is empty and the label falls back. In text mode the title is the
    // label, even an empty one, and the range is left alone.
    const std::vector<row> rows{
        {"Opening", "media", "intro", "", "Opening", -33},
        {"", "media", "intro", "", "intro", length},
        {"", "media", "", "", "\xef\x81\xb1 Trigger Clip", length},
        {"", "text", "intro", "first;second", "first;second", -33},
        {"", "text", "intro", "", "", -33},
    };
    for (const row& r : rows) {
        cell.CellText = wxString::FromUTF8(r.cell_text);
        cell.set_text_or_media(r.mode);
        services.display_names[0] = wxString::FromUTF8(r.display_name);
        cell.PreloadTitleTextString = r.title_text;
        // Both times are unset again for each row, since a range filled by the row before would
        // stay and hide what this row does.
        cell.RehearsalInTime = -33;
        cell.RehearsalOutTime = -33;
        cell.update_label();
        EXPECT_EQ(std::string(cell.get_text().utf8_str()), r.label) << r.cell_text << "/" << r.mode;
        EXPECT_EQ(cell.RehearsalOutTime, r.rehearsal_out) << r.cell_text << "/" << r.mode;
        // The two times are filled together: the start becomes 0 when the end becomes the length.
        EXPECT_EQ(cell.RehearsalInTime, r.rehearsal_out == -33 ? -33 : 0);
    }
    // A range that is set stays.
    cell.CellText.clear();
    cell.set_text_or_media("media");
    // Only the start is set. That is enough to keep the whole range from being filled, so the end
    // stays at -33.
    cell.RehearsalInTime = 100;
    cell.RehearsalOutTime = -33;
    cell.update_label();
    EXPECT_EQ(cell.RehearsalInTime, 100);
    EXPECT_EQ(cell.RehearsalOutTime, -33);
}

TEST_F(PlaylistTriggerTextsTest, MediaInformationOfMovieSoundStillAndNoMedia) {
    struct row {
        const char* name;
        int width, height;
        unsigned frames;
        float duration;
        const char* video;
        const char* audio;
        std::vector<std::string> lines;
    };
    // The frame rate is 1000 divided by the frame duration: 40 ms gives 25.00 and 20 ms gives
    // 50.00. The still has duration 0 and gets an empty line in place of a length.
    const std::vector<row> rows{
        {"movie",
         1920,
         1080,
         250,
         40.0f,
         "h264",
         "aac",
         {"/m/movie.mp4 ", "Size: 1920x1080", "Length: 250/25.00fps", "Video: h264 / yuv420p ", "Audio: aac",
          "Channels: 2 / 48000 Hz", "Audio Bitrate: 128000", ""}},
        {"silent",
         1920,
         1080,
         250,
         40.0f,
         "h264",
         "",
         {"/m/silent.mp4 ", "Size: 1920x1080", "Length: 250/25.00fps", "Video: h264 / yuv420p ", ""}},
        {"still", 640, 480, 1, 0.0f, "", "", {"/m/still.mp4 ", "Size: 640x480", "", "", ""}},
        {"sound",
         0,
         0,
         500,
         20.0f,
         "",
         "aac",
         {"/m/sound.mp4 ", "Size: 0x0", "Length: 500/50.00fps", "Audio: aac", "Channels: 2 / 48000 Hz",
          "Audio Bitrate: 128000", ""}},
    };
    for (const row& r : rows) {
        // Every row is made as a movie, the still and the sound too, so the differences in the
        // text come from the sizes, lengths and info strings and not from the kind.
        described_media& media = add_media(r.width, r.height, r.frames, r.duration, kvn_media_kind::movie);
        media.set_filename(wxFileName(wxString("/m/") + r.name + ".mp4"));
        media.video_info = r.video;
        media.pixel_format_info = *r.video ? "yuv420p" : "";
        media.audio_info = r.audio;
        // Set for every row, also those without sound. The silent movie must still show no
        // channels or bitrate, so the empty audio_info alone leaves those lines out.
        media.audio_channels = 2;
        media.audio_sample_rate = 48000;
        media.audio_bit_rate = 128000;
        EXPECT_EQ(lines_of(kvn_playlistitem_trigger::media_info_text(nullptr, &media)), r.lines) << r.name;
    }
    // Without a media the text is a single line break, not an empty string.
    EXPECT_EQ(kvn_playlistitem_trigger::media_info_text(nullptr, nullptr), "\n");
}

}  // namespace
}  // namespace kvn_playlist_test
