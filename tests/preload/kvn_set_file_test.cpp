// Set files: the hand-written set loads and saves back the same elements,
// attribute order and number texts, its preview picture keeps its bytes
// and shows with red and blue exchanged back; damaged files change nothing;
// the undo state holds the patches.
#include <GL/glew.h>

#include <map>
#include <random>

#include "clips/tracks/kvn_trackxml_fixture.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "foundation/report/kvn_report.h"

#include "preload/kvn_patchset_fixture.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_pixels.h"
#include "support/kvn_xml_mutations.h"

namespace kvn_patchset_test {
namespace {

// Works on real files in the test's home folder. The helpers print a file's root for comparison,
// fetch the stored picture text of a patch and read the colour its picture shows.
class set_file_test : public patchset_test {
protected:
    // The document's root, printed, ids renamed.
    static std::string printed_root(const fs::path& file) {
        TiXmlDocument document;
        EXPECT_TRUE(document.LoadFile(file.string())) << file;
        // A file that did not load may have no root, and the result is then empty, so the
        // comparison fails without touching a null pointer.
        return document.RootElement() ? renamed_ids(print_xml(*document.RootElement())) : std::string();
    }
    // The colour in the middle of the patch's picture.
    static kvn_test::rgba picture_centre(kvn_patch& patch) {
        return kvn_test::pixel_at(kvn_test::read_texture(patch.get_patch_preview_texture(), 256, 256), 256, 128, 128);
    }
    // Patches are counted from 0 and only the first "Track" is looked at, which a patch that
    // exists must have. A missing patch, picture or attribute gives an empty text. The result is
    // copied into a string before the document that owns the characters goes away.
    static std::string preview_data(const fs::path& file, int patch_number) {
        TiXmlDocument document;
        document.LoadFile(file.string());
        const TiXmlElement* patch = document.RootElement()->FirstChildElement("KovantaPatch_V2_0");
        for (int i = 0; patch && i < patch_number; ++i) patch = patch->NextSiblingElement("KovantaPatch_V2_0");
        const TiXmlElement* pic = patch ? patch->FirstChildElement("Track")->FirstChildElement("PreviewPic") : nullptr;
        return pic && pic->Attribute("data") ? pic->Attribute("data") : "";
    }
    bool save_to(const fs::path& file) { return set().save_to_path(wxString::FromUTF8(file.string())); }
};

// Loads a set, checks the patches, the environment and the picture, then saves twice. The first
// save may differ from the source only by the picture made for the second patch, and the second
// save must keep both pictures byte for byte.
TEST_F(set_file_test, the_hand_written_set_loads_and_saves_back_its_elements) {
    ASSERT_TRUE(set().load_from_path(wxString::FromUTF8(fixture_path("two_patches.kvs").string())));
    ASSERT_EQ(set().patch_count(), 2);
    kvn_patch& intro = *set().patch_at(0);
    kvn_patch& second = *set().patch_at(1);
    EXPECT_EQ(intro.get_title(), "Intro/4");
    EXPECT_EQ(intro.get_load_index(), 4);
    EXPECT_EQ(intro.get_fade_in_time(), 1500);
    EXPECT_EQ(intro.get_fade_mode(), "Wipe");
    EXPECT_FALSE(intro.is_sequel());
    EXPECT_TRUE(intro.get_force_fade_mode());
    EXPECT_EQ(second.get_title(), "#12") << "renumbering leaves a protected title alone";
    EXPECT_TRUE(second.is_sequel());
    EXPECT_EQ(second.get_playout_text(), "2");
    EXPECT_EQ(second.get_playout_track(), manager->get_track(1));
    EXPECT_FALSE(second.get_force_fade_mode());
    // The environment: the tracks took their widget forms.
    EXPECT_EQ(track(0).get_wipe_name(), "Wipe");
    EXPECT_FLOAT_EQ(track(1).get_value(), 0.75f);
    // The stored JPEG is pure red; the picture shows it with red and blue
    // exchanged back, as it was read from the texture.
    const kvn_test::rgba centre = picture_centre(intro);
    // JPEG is lossy, so the channels are held to bounds rather than to exact values. Index 0 is
    // red and index 2 blue, so the stored red comes out as blue.
    EXPECT_LT(centre[0], 40);
    EXPECT_LT(centre[1], 40);
    EXPECT_GT(centre[2], 200);

    // The second patch opens maximized: two frames of its animation.
    second.step_maximize();
    second.step_maximize();
    ASSERT_TRUE(second.is_maximized());

    const fs::path saved = home.root() / "saved.kvs";
    ASSERT_TRUE(save_to(saved));
    EXPECT_TRUE(kvn_clipxml_test::xmllint_accepts(saved));
    // Searching backwards from position 0 can match only at the very start, so npos means that the
    // file does not begin with a declaration.
    EXPECT_EQ(read_text(saved).rfind("<?xml", 0), std::string::npos) << "no declaration";
    std::string expected = printed_root(fixture_path("two_patches.kvs"));
    std::string written = printed_root(saved);
    // The second patch had no picture: its first save adds one.
    const std::string made_picture = preview_data(saved, 1);
    // The picture is rendered during the save and its bytes are not known beforehand, so they are
    // taken from the saved file and put into the expected text below.
    EXPECT_FALSE(made_picture.empty());
    const std::string marker = "<Track fade_mode=\"Fade\" />";
    // Finds the last opening patch tag, so the search for the empty track starts inside the second
    // patch and cannot hit an equal track further up.
    const std::string::size_type at = expected.rfind("<KovantaPatch_V2_0");
    const std::string::size_type track_at = expected.find(marker, at);
    // Fatal, because replace() throws when its position lies past the end of the text.
    ASSERT_NE(track_at, std::string::npos);
    // The line breaks and spaces follow the printer's indentation; the comparison is exact, so
    // they count.
    expected.replace(track_at, marker.size(),
                     "<Track fade_mode=\"Fade\">\n      <PreviewPic data=\"" + made_picture + "\" />\n    </Track>");
    EXPECT_EQ(written, expected);

    // Later saves copy both pictures unchanged.
    const std::string first_picture = preview_data(saved, 0);
    // The stored text is copied and not encoded anew, since another JPEG pass could change the
    // bytes.
    EXPECT_EQ(first_picture, preview_data(fixture_path("two_patches.kvs"), 0));
    // Starts the way back to the small form; two steps finish it before the second save, so
    // "is_max" is no longer written.
    second.toggle_maximize();
    second.step_maximize();
    second.step_maximize();
    const fs::path again = home.root() / "again.kvs";
    ASSERT_TRUE(save_to(again));
    EXPECT_EQ(preview_data(again, 0), first_picture);
    EXPECT_EQ(preview_data(again, 1), made_picture);
    EXPECT_EQ(read_text(again).find("is_max"), std::string::npos) << "minimized again";
}

TEST_F(set_file_test, a_file_that_does_not_load_leaves_the_set_as_it_was) {
    const fs::path wrong_root = home.root() / "wrong.kvs";
    kvn_test::write_file(wrong_root, "<KovantaSet_V1_0><KovantaPatch_V2_0 title=\"x\"/></KovantaSet_V1_0>");
    const fs::path truncated = home.root() / "truncated.kvs";
    const std::string whole = read_text(fixture_path("two_patches.kvs"));
    // Half of a valid file breaks off with elements still open, which the parser has to report.
    kvn_test::write_file(truncated, whole.substr(0, whole.size() / 2));
    // Nested deeper than the parser's stack allows.
    const fs::path nested = home.root() / "nested.kvs";
    kvn_test::write_file(nested, "<KovantaSet_V2_0>" + kvn_test::nested_xml(50000) + "</KovantaSet_V2_0>");
    const fs::path just_too_deep = home.root() / "just_too_deep.kvs";
    // With the root around them, 256 nested elements reach 257 levels, just one past the limit of
    // 256.
    kvn_test::write_file(just_too_deep, "<KovantaSet_V2_0>" + kvn_test::nested_xml(256) + "</KovantaSet_V2_0>");
    struct bad_case {
        const char* name;
        fs::path file;
        const char* message;
    } cases[] = {
        {"wrong root", wrong_root,
         "Version should be KovantaSet_V2_0 element not found\nCannot load set, maybe wrong version?"},
        {"truncated", truncated, "Cannot load set: "},
        {"nested 50,000 deep", nested, "Cannot load set: its elements nest deeper than 256 levels"},
        {"nested 257 deep", just_too_deep, "Cannot load set: its elements nest deeper than 256 levels"},
    };
    // A patch that must still be there, alone, after every refusal.
    add_movie_patch("Kept", "a.mp4", 1);
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the texts of the row before, so that an equal message from there cannot satisfy
        // the check.
        log.clear();
        EXPECT_FALSE(set().load_from_path(wxString::FromUTF8(c.file.string())));
        EXPECT_TRUE(logged(c.message));
        EXPECT_EQ(titles(), std::vector<std::string>{"Kept"});
        // The same file again through the other way in, which must refuse it and keep the patch
        // too.
        EXPECT_FALSE(set().load_file(wxFileName(wxString::FromUTF8(c.file.string()))));
        EXPECT_EQ(titles(), std::vector<std::string>{"Kept"});
    }
}

// The files below folder with their sizes and times of change.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files_below(const fs::path& folder) {
    // A map is sorted by path, so two listings compare equal whatever order the folder was walked
    // in.
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Besides new and missing files this notices one rewritten at the same size, as long as
        // its time of change differs.
        if (entry.is_regular_file()) files[entry.path().string()] = {entry.file_size(), entry.last_write_time()};
    }
    return files;
}

// The set's refusals keep their own texts ("Cannot load set: ...", the
// version message), without a code.
TEST_F(set_file_test, seeded_mutations_of_a_valid_set_file_change_nothing_when_refused) {
    const std::string valid = read_text(fixture_path("two_patches.kvs"));
    ASSERT_FALSE(valid.empty());
    // The seed is fixed, so the case number in a failure message leads back to the same text.
    const kvn_test::kvn_xml_mutations mutations(20261215, valid);
    // A mutation can still be a valid set, and loading it replaces the patches. This puts the
    // known state back for the next case.
    auto keep_one_patch = [&] {
        set().clear();
        add_movie_patch("Kept", "a.mp4", 1);
    };
    keep_one_patch();
    int refused = 0;
    for (int n = 0; n < kvn_test::kvn_xml_mutations::case_count; ++n) {
        reset_error_session();
        const fs::path file = home.root() / ("case_" + std::to_string(n) + ".kvs");
        kvn_test::write_file(file, mutations.text(n));
        // Taken after the case file was written and before the load, so whatever a refused load
        // adds, deletes or rewrites shows up as a difference.
        const auto files_before = files_below(home.root());
        log.clear();
        const bool read = set().load_from_path(wxString::FromUTF8(file.string()));
        fs::remove(file);
        // An accepted file is no failure; only the refused ones have to leave everything
        // unchanged.
        if (read) {
            keep_one_patch();
            continue;
        }
        ++refused;
        ASSERT_TRUE(logged("Cannot load set")) << "case " << n;
        ASSERT_EQ(titles(), std::vector<std::string>{"Kept"}) << "case " << n;
        auto files_after = files_below(home.root());
        files_after.erase(file.string());
        auto files_expected = files_before;
        // The case file was deleted after the load but is in the first listing, so it is taken out
        // before the two are compared.
        files_expected.erase(file.string());
        ASSERT_EQ(files_after, files_expected) << "case " << n;
    }
    // Keeps the loop from passing without having tested anything: if nearly all mutations loaded,
    // the checks above would hardly run.
    EXPECT_GT(refused, 200) << "the mutations mostly break the file";
}

// The first patch has a picture text that is no JPEG, the second is an empty element. Neither
// stops the load: the bad picture is only logged, and the empty patch gets the default fade time,
// fade mode and playout.
TEST_F(set_file_test, a_patch_without_attributes_or_picture_loads_with_its_defaults) {
    const fs::path file = home.root() / "bare.kvs";
    kvn_test::write_file(file,
                         "<KovantaSet_V2_0><KovantaPatch_V2_0><Track fade_mode=\"Wipe\"><PreviewPic data=\"no*jpeg\"/>"
                         "</Track></KovantaPatch_V2_0><KovantaPatch_V2_0/></KovantaSet_V2_0>");
    ASSERT_TRUE(set().load_from_path(wxString::FromUTF8(file.string())));
    ASSERT_EQ(set().patch_count(), 2);
    EXPECT_TRUE(logged("LS003: Cannot load patch preview image. Possibly corrupted file."));
    const kvn_patch& bare = *set().patch_at(1);
    // Patches without a title are numbered by their place in the set.
    EXPECT_EQ(titles(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(bare.get_fade_in_time(), 2000);
    EXPECT_EQ(bare.get_fade_mode(), "Fade");
    EXPECT_EQ(bare.get_playout_text(), "active");
    EXPECT_TRUE(bare.get_force_fade_mode());
    EXPECT_FALSE(bare.is_sequel());
    // Both save; the undecodable picture is kept as it was.
    const fs::path saved = home.root() / "bare_saved.kvs";
    ASSERT_TRUE(save_to(saved));
    // The text that could not be decoded is written back unchanged, so saving does not lose it.
    EXPECT_EQ(preview_data(saved, 0), "no*jpeg");
}

TEST_F(set_file_test, surplus_stored_tracks_are_skipped) {
    std::string tracks;
    // Three stored tracks meet two running ones. The first two values arrive in order, and 0.75,
    // which belongs to the third, must not overwrite either.
    for (const char* value : {"0.25", "0.5", "0.75"})
        tracks += std::string("<Track Value=\"") + value +
                  "\"><Crossfade><Choice value=\"0\"><InnerWidget id=\"000900\"/></Choice></Crossfade>"
                  "<InnerWidget id=\"000901\"/></Track>";
    const fs::path file = home.root() / "three_tracks.kvs";
    kvn_test::write_file(
        file, "<KovantaSet_V2_0><Environment><Tracks>" + tracks + "</Tracks><Render/></Environment></KovantaSet_V2_0>");
    ASSERT_TRUE(set().load_from_path(wxString::FromUTF8(file.string())));
    EXPECT_FLOAT_EQ(track(0).get_value(), 0.25f);
    EXPECT_FLOAT_EQ(track(1).get_value(), 0.5f);
    // A set with an environment and no patches is valid and simply leaves the list empty.
    EXPECT_EQ(set().patch_count(), 0);
}

// The step is recorded while both patches are still there; clear() then empties the set, undo
// returns to the recorded state and redo empties it again.
TEST_F(set_file_test, the_undo_state_holds_the_patches_and_undo_brings_them_back) {
    add_movie_patch("A", "a.mp4", 1);
    add_movie_patch("B", "b.mp4", 2);
    set().record_undo_step();
    set().clear();
    EXPECT_EQ(set().patch_count(), 0);
    set().undo();
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B"}));
    set().redo();
    EXPECT_EQ(set().patch_count(), 0);
}

TEST_F(set_file_test, opening_from_the_menu_replaces_or_appends) {
    kvn_test::fake_modal_dialogs dialogs;
    // Puts the fake in place of the real dialogs for this test. It is declared after the fake and
    // so is removed before the fake is destroyed.
    kvn_scoped_install<kvn_modal_dialogs> dialogs_installed{dialogs};
    add_movie_patch("Kept", "a.mp4", 1);
    // The answer is given before the call that opens the dialog, because the call blocks for it;
    // each later open gets its own answer in the same way.
    dialogs.cancel();
    EXPECT_FALSE(set().open_replacing());
    EXPECT_EQ(titles(), std::vector<std::string>{"Kept"}) << "a cancelled dialog brings the patches back";
    const fs::path wrong_root = home.root() / "wrong.kvs";
    kvn_test::write_file(wrong_root, "<Other/>");
    dialogs.choose(wxString::FromUTF8(wrong_root.string()));
    // A file with the wrong root is refused when appending as well, and the patch stays.
    EXPECT_FALSE(set().open_appending());
    EXPECT_EQ(titles(), std::vector<std::string>{"Kept"});
    dialogs.choose(wxString::FromUTF8(fixture_path("two_patches.kvs").string()));
    EXPECT_TRUE(set().open_appending());
    // Appended patches come behind the ones already there, in the order of the file.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Kept", "Intro/4", "#12"}));
    dialogs.choose(wxString::FromUTF8(fixture_path("two_patches.kvs").string()));
    EXPECT_TRUE(set().open_replacing());
    // Replacing drops "Kept" and the copies appended before, so the file's two patches are left
    // once.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Intro/4", "#12"}));
}

TEST_F(set_file_test, a_shared_load_index_is_warned_about) {
    kvn_test::fake_modal_dialogs dialogs;
    kvn_scoped_install<kvn_modal_dialogs> dialogs_installed{dialogs};
    add_movie_patch("A", "a.mp4", 1).set_load_index(3);
    kvn_patch& b = add_movie_patch("B", "b.mp4", 2);
    b.set_load_index(3);
    b.check_load_index();
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    // The box names the other patch that holds the index, not the one being checked.
    EXPECT_EQ(dialogs.boxes()[0].message,
              "Warning, IO load index already taken:\n\n  Patch \"A\" has same IO load index\n\nOnly first match will "
              "be loaded");
    EXPECT_EQ(dialogs.boxes()[0].caption, "Warning");
    b.set_load_index(4);
    b.check_load_index();
    // Index 4 is free, so the count stays at the one box from before.
    EXPECT_EQ(dialogs.boxes().size(), 1u);
}

}  // namespace
}  // namespace kvn_patchset_test
