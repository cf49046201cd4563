// Property snapshots of preloads: the five groups, what a full, a partial
// and an empty snapshot write, and what loading one changes.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/report/kvn_translation.h"
#include "preload/kvn_preload_places_fixture.h"
#include "preload/kvn_preload_property_groups.h"
#include "preload/kvn_preload_property_snapshot.h"

namespace kvn_preload_places_test {
namespace {

using snapshot = kvn_preload_property_snapshot;
using groups_t = kvn_preload_property_groups;

// Lists the direct child elements in document order and passes over text and comments, so
// comparing the result also checks the order in which the groups were written.
std::vector<std::string> snapshot_child_names(const TiXmlElement& element) {
    std::vector<std::string> names;
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        names.emplace_back(child->Value());
    return names;
}

// Keeps the order of the list, so whole vectors can be compared and a moved entry fails as well as
// a missing one.
std::vector<wxString> snapshot_entry_names(const groups_t::group& group) {
    std::vector<wxString> names;
    for (const auto& entry : group.entries) names.push_back(entry.name);
    return names;
}

bool snapshot_contains(const std::vector<wxString>& names, const wxString& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class preload_snapshot_test : public places_test {
protected:
    // Collects the entries of a preload, which all start out ticked. Tests that need a smaller
    // choice untick from here and so work on the real entry names.
    groups_t all_groups(kvn_preloadclip& preload) {
        groups_t list;
        snapshot::collect(preload, list);
        return list;
    }
};

TEST_F(preload_snapshot_test, collects_five_groups_in_order_without_the_excluded_clip_children) {
    kvn_preloadclip& preload = preload_at(0);
    const groups_t list = all_groups(preload);

    // An assertion and not an expectation, because the lines below index the groups.
    ASSERT_EQ(list.groups.size(), 5u);
    const std::vector<wxString> titles = {translate("Translations"), translate("Playback"), translate("Media"),
                                          translate("Audio"), translate("Placement")};
    // The titles are compared in translated form, so the test does not depend on the language in
    // use.
    for (std::size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(list.groups[i].name, titles[i]) << i;
    // The first group has no fixed list: it must follow the children that the preload's own layer
    // settings store, in the same order.
    EXPECT_EQ(snapshot_entry_names(list.groups[groups_t::translations]),
              preload.own_layer_settings().stored_child_names());
    EXPECT_EQ(snapshot_entry_names(list.groups[groups_t::media]), (std::vector<wxString>{"Media", "Effects"}));
    EXPECT_EQ(snapshot_entry_names(list.groups[groups_t::audio]),
              (std::vector<wxString>{"Fade", "Channels", "Cascade"}));
    EXPECT_EQ(snapshot_entry_names(list.groups[groups_t::placement]),
              (std::vector<wxString>{"position_layer", "position_track"}));

    // The playback group is checked by samples: none of the excluded clip children may appear and
    // the named ones must. A new clip control can therefore be added without changing this test.
    const std::vector<wxString> playback = snapshot_entry_names(list.groups[groups_t::playback]);
    for (const wxString& excluded : snapshot::excluded_clip_properties())
        EXPECT_FALSE(snapshot_contains(playback, excluded)) << excluded;
    for (const wxString& kept :
         {wxString("Speed"), wxString("KeyIn"), wxString("KeyOut"), wxString("Mode"),
          translate("Place this Preload on Layer .."), translate("Place this Preload on Track ..")})
        EXPECT_TRUE(snapshot_contains(playback, kept)) << kept;
    // Collecting ticks everything, which is why storing with an unchanged list gives a full
    // snapshot.
    for (const auto& group : list.groups)
        for (const auto& entry : group.entries) EXPECT_TRUE(entry.selected) << entry.name;
}

TEST_F(preload_snapshot_test, a_full_snapshot_carries_every_group_onto_another_preload) {
    kvn_preloadclip& source = preload_at(0);
    kvn_preloadclip& dest = preload_at(1);
    // The source gets values from several groups, each different from what the destination is
    // expected to start with, so a group that is not carried over shows up in the checks below.
    source.set_media(movie("clip one"));
    source.get_child("Speed")->setValue(0.25f);
    source.own_layer_settings().Opacity.setValue(0.3f);
    source.set_layer_placement(2);
    source.set_track_placement(1);
    source.set_tags("kept back");

    TiXmlElement stored("copy");
    // store writes the ticked entries below the given element, one child element per group; load
    // reads the same layout back. The element's own name is the caller's choice.
    snapshot::store(source, stored, all_groups(source));
    EXPECT_EQ(snapshot_child_names(stored), (std::vector<std::string>{"Clip", "Layer", "Media", "Audio", "Placement"}));
    snapshot::load(dest, stored, 0);

    EXPECT_FLOAT_EQ(dest.get_child("Speed")->get_value(), 0.25f);
    EXPECT_FLOAT_EQ(dest.own_layer_settings().Opacity.get_value(), 0.3f);
    EXPECT_EQ(dest.get_layer_placement(), 2);
    EXPECT_EQ(dest.get_track_placement(), 1);
    // Tags never travel with a snapshot.
    EXPECT_EQ(dest.get_tags(), "");
}

TEST_F(preload_snapshot_test, a_snapshot_with_nothing_selected_writes_empty_groups_and_changes_nothing) {
    kvn_preloadclip& source = preload_at(0);
    kvn_preloadclip& dest = preload_at(1);
    // The pointer is kept so that the check at the end can tell that the very same media object is
    // still set, not just one of the same name.
    kvn_cached_media* media = movie("kept");
    dest.set_media(media);
    dest.set_title("own title");
    dest.get_child("Speed")->setValue(0.75f);
    dest.set_track_placement(2);
    // Source and destination differ in speed and track on purpose: 0.25 against 0.75 and 1 against
    // 2. A value that leaked through the empty snapshot would be seen.
    source.get_child("Speed")->setValue(0.25f);
    source.set_track_placement(1);

    groups_t none = all_groups(source);
    none.select_all(false);
    TiXmlElement stored("copy");
    snapshot::store(source, stored, none);
    // All five group elements are written even when nothing in them is ticked, so their presence
    // says nothing about what was chosen.
    EXPECT_EQ(snapshot_child_names(stored), (std::vector<std::string>{"Clip", "Layer", "Media", "Audio", "Placement"}));
    // Properties may be stored as child elements or as attributes, so both have to be absent for a
    // group to be empty.
    for (const TiXmlElement* group = stored.FirstChildElement(); group; group = group->NextSiblingElement()) {
        EXPECT_EQ(group->FirstChildElement(), nullptr) << group->Value();
        EXPECT_EQ(group->FirstAttribute(), nullptr) << group->Value();
    }
    snapshot::load(dest, stored, 0);

    // An empty Media group leaves the media alone. Clearing it takes an inner Media element
    // without a movie, as a later test shows.
    EXPECT_EQ(dest.get_media(), media);
    EXPECT_EQ(dest.get_title(), "own title");
    EXPECT_FLOAT_EQ(dest.get_child("Speed")->get_value(), 0.75f);
    EXPECT_EQ(dest.get_track_placement(), 2);
}

TEST_F(preload_snapshot_test, a_partial_snapshot_changes_only_what_it_holds) {
    kvn_preloadclip& source = preload_at(0);
    kvn_preloadclip& dest = preload_at(1);
    source.get_child("Speed")->setValue(0.25f);
    source.set_track_placement(1);
    source.set_layer_placement(3);
    dest.get_child("Speed")->setValue(0.75f);

    // Starts from the full list, clears it and ticks a single entry. In the placement group entry
    // 0 is position_layer and entry 1 is position_track.
    groups_t only_track = all_groups(source);
    only_track.select_all(false);
    only_track.groups[groups_t::placement].entries[1].selected = true;  // position_track
    TiXmlElement stored("copy");
    snapshot::store(source, stored, only_track);
    snapshot::load(dest, stored, 0);

    EXPECT_EQ(dest.get_track_placement(), 1);
    // The source has layer placement 3, but that entry was not ticked, so the destination keeps
    // its 0. Reading a missing attribute as a value would break this.
    EXPECT_EQ(dest.get_layer_placement(), 0);
    EXPECT_FLOAT_EQ(dest.get_child("Speed")->get_value(), 0.75f);
}

TEST_F(preload_snapshot_test, media_without_movie_clears_the_media_and_takes_the_comment_as_title) {
    kvn_preloadclip& dest = preload_at(0);
    dest.set_media(movie("old"));
    TiXmlDocument document;
    // The outer Media element is the group and the inner one is the property. The inner one is
    // present but names no movie, which means "no media" and not "leave as it is".
    document.Parse("<copy><Media><Media comment=\"Stored name\"/></Media></copy>");
    ASSERT_FALSE(document.Error());

    snapshot::load(dest, *document.RootElement(), 0);
    EXPECT_EQ(dest.get_media(), nullptr);
    EXPECT_EQ(dest.get_title(), "Stored name");

    TiXmlDocument uncommented;
    uncommented.Parse("<copy><Media><Media/></Media></copy>");
    snapshot::load(dest, *uncommented.RootElement(), 0);
    // Without a comment the title becomes empty; the "Stored name" left by the first load must not
    // survive.
    EXPECT_EQ(dest.get_title(), "");
}

TEST_F(preload_snapshot_test, the_stored_comment_is_the_display_name_and_empty_without_title_or_media) {
    kvn_preloadclip& preload = preload_at(0);
    // One row per source of the name: nothing set gives "", media alone gives the media's name,
    // and a title wins over the media's name.
    struct stored_case {
        const char* title;
        const char* media;
        const char* comment;
    };
    for (const stored_case& c : {stored_case{"", nullptr, ""}, stored_case{"", "from media", "from media"},
                                 stored_case{"titled", "from media", "titled"}}) {
        preload.set_media(c.media ? movie(c.media) : nullptr);
        // The title is set after the media, so the title of the case is the one in place when the
        // snapshot is stored.
        preload.set_title(c.title);
        TiXmlElement stored("copy");
        snapshot::store(preload, stored, all_groups(preload));
        const TiXmlElement* media = stored.FirstChildElement("Media")->FirstChildElement("Media");
        ASSERT_NE(media, nullptr);
        // EXPECT_STREQ tells a null pointer from "", so the first case also requires the attribute
        // to be written when the name is empty.
        EXPECT_STREQ(media->Attribute("comment"), c.comment) << c.title << "/" << (c.media ? c.media : "none");
    }
}

TEST_F(preload_snapshot_test, a_placement_index_outside_the_list_leaves_the_choice) {
    kvn_preloadclip& dest = preload_at(0);
    // Both choices start away from 0, so a bad index that was taken as 0 would be noticed as well
    // as one that was taken as it stands.
    dest.set_track_placement(1);
    dest.set_layer_placement(2);
    TiXmlDocument document;
    // One index lies above the list and the other below it, which covers both ends of the range
    // check.
    document.Parse("<copy><Placement layer_placement_index=\"99\" track_placement_index=\"-4\"/></copy>");
    ASSERT_FALSE(document.Error());

    snapshot::load(dest, *document.RootElement(), 0);
    EXPECT_EQ(dest.get_track_placement(), 1);
    EXPECT_EQ(dest.get_layer_placement(), 2);
}

TEST_F(preload_snapshot_test, a_clip_property_the_preload_lacks_is_a_null_pointer_both_ways) {
    kvn_preloadclip& preload = preload_at(0);
    groups_t list = all_groups(preload);
    // Adds a ticked entry for a control that the clip does not have. Storing goes by the names in
    // the list, so it must fail here and not leave the entry out silently.
    list.groups[groups_t::playback].entries.push_back({"NoSuchControl", true});
    TiXmlElement stored("copy");
    EXPECT_THROW(
        {
            try {
                snapshot::store(preload, stored, list);
            } catch (const std::runtime_error& error) {
                // The message is checked inside the block and the error thrown on, because
                // EXPECT_THROW looks at the type alone and still has to see it.
                EXPECT_STREQ(error.what(), "Null pointer");
                throw;
            }
        },
        std::runtime_error);

    TiXmlDocument document;
    // The same unknown control from the other side: here the name comes from the stored Clip group
    // and the preload has nothing to load it into.
    document.Parse("<copy><Clip><NoSuchControl><Slider value=\"1\"/></NoSuchControl></Clip></copy>");
    ASSERT_FALSE(document.Error());
    EXPECT_THROW(snapshot::load(preload, *document.RootElement(), 0), std::runtime_error);
}

}  // namespace
}  // namespace kvn_preload_places_test
