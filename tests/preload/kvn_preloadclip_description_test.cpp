// A preload's content of a "clipdescription" element: what it writes in
// which order, and what reading one with missing or odd values leaves.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "preload/kvn_preload_places_fixture.h"

namespace kvn_preload_places_test {
namespace {

// TinyXML keeps attributes in the order in which they were first set, so this list shows the
// writing order as well as the names.
std::vector<std::string> description_attribute_names(const TiXmlElement& element) {
    std::vector<std::string> names;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) names.emplace_back(a->Name());
    return names;
}

class preloadclip_description_test : public places_test {
protected:
    // Reads the element text into the preload.
    void read(kvn_preloadclip& preload, const std::string& text) {
        // The document exists only during this call, so the preload cannot rely on the element
        // afterwards. A failed parse leaves only this helper: the test is marked as failed but
        // goes on with a preload that has read nothing.
        TiXmlDocument document;
        document.Parse(text.c_str());
        ASSERT_FALSE(document.Error()) << text;
        preload.load_xml(document.RootElement(), 0);
    }
};

TEST_F(preloadclip_description_test, writes_choices_name_tags_and_target_then_clip_and_layer) {
    kvn_preloadclip& preload = preload_at(0);
    // No title is set in this test; the "from media" expected in the comment attribute is the
    // title the preload took from its media.
    preload.set_media(movie("from media"));
    preload.set_track_placement(2);
    preload.set_layer_placement(3);
    preload.set_tags("red,blue");
    preload.set_keystone_target_name("Element 1");

    TiXmlElement element("clipdescription");
    preload.store_preload_xml(element);
    EXPECT_EQ(description_attribute_names(element),
              (std::vector<std::string>{"track_placement_index", "layer_placement_index", "comment", "Tags",
                                        "keystone_target_name"}));
    EXPECT_STREQ(element.Attribute("track_placement_index"), "2");
    EXPECT_STREQ(element.Attribute("layer_placement_index"), "3");
    EXPECT_STREQ(element.Attribute("comment"), "from media");
    EXPECT_STREQ(element.Attribute("Tags"), "red,blue");
    EXPECT_STREQ(element.Attribute("keystone_target_name"), "Element 1");
    std::vector<std::string> children;
    // Collects every child in order, so a swapped pair or an additional element fails the
    // comparison too.
    for (const TiXmlElement* c = element.FirstChildElement(); c; c = c->NextSiblingElement())
        children.emplace_back(c->Value());
    EXPECT_EQ(children, (std::vector<std::string>{"Clip", "Layer"}));
}

TEST_F(preloadclip_description_test, a_written_description_reads_back_onto_another_preload) {
    kvn_preloadclip& source = preload_at(0);
    kvn_preloadclip& dest = preload_at(1);
    source.set_title("Opening");
    source.set_tags("intro");
    source.set_keystone_target_name("Left wall");
    source.set_track_placement(1);
    source.set_layer_placement(2);
    // None of the five attributes carries the opacity, so it can only reach the other preload
    // through the child elements.
    source.own_layer_settings().Opacity.setValue(0.4f);

    TiXmlElement element("clipdescription");
    source.store_preload_xml(element);
    // The element is handed over as it was built, without being turned into text and parsed again.
    dest.load_xml(&element, 0);
    EXPECT_EQ(dest.get_title(), "Opening");
    EXPECT_EQ(dest.get_tags(), "intro");
    EXPECT_EQ(dest.get_keystone_target_name(), "Left wall");
    EXPECT_EQ(dest.get_track_placement(), 1);
    EXPECT_EQ(dest.get_layer_placement(), 2);
    EXPECT_FLOAT_EQ(dest.own_layer_settings().Opacity.get_value(), 0.4f);
}

TEST_F(preloadclip_description_test, reading_takes_defaults_and_ignores_choices_outside_the_lists) {
    struct read_case {
        const char* text;
        int track;
        int layer;
        const char* tags;
        const char* target;
        const char* title;
    };
    // Before each read: track 1, layer 2, tags "old", target "old target", no title.
    for (const read_case& c : {
             // A missing or non-numeric index reads as 0, while a number outside the list, such as
             // 99 or -1, leaves the earlier choice of 1 or 2. Missing Tags keep "old" but an empty
             // Tags attribute clears them. The target has no such protection: without its
             // attribute "old target" becomes empty.
             read_case{"<clipdescription/>", 0, 0, "old", "", ""},
             read_case{"<clipdescription track_placement_index=\"99\" layer_placement_index=\"-1\"/>", 1, 2, "old", "",
                       ""},
             read_case{"<clipdescription track_placement_index=\"2\" layer_placement_index=\"4\" Tags=\"\" "
                       "keystone_target_name=\"E\" comment=\"Named\"/>",
                       2, 4, "", "E", "Named"},
             read_case{"<clipdescription track_placement_index=\"x\"/>", 0, 0, "old", "", ""},
         }) {
        kvn_preloadclip& preload = preload_at(0);
        // All five values are set again in every round, because several cases check that an
        // earlier value survives and the read before may have changed it.
        preload.set_track_placement(1);
        preload.set_layer_placement(2);
        preload.set_tags("old");
        preload.set_keystone_target_name("old target");
        preload.set_title("");
        read(preload, c.text);
        EXPECT_EQ(preload.get_track_placement(), c.track) << c.text;
        EXPECT_EQ(preload.get_layer_placement(), c.layer) << c.text;
        EXPECT_EQ(preload.get_tags(), c.tags) << c.text;
        EXPECT_EQ(preload.get_keystone_target_name(), c.target) << c.text;
        EXPECT_EQ(preload.get_title(), c.title) << c.text;
    }
}

TEST_F(preloadclip_description_test, without_a_comment_the_title_becomes_the_media_name) {
    kvn_preloadclip& preload = preload_at(0);
    preload.set_media(movie("the movie"));
    // An empty comment counts like a missing one, and the name is then taken from the media. In
    // the cases above, which set no media, the title stays empty instead.
    read(preload, "<clipdescription comment=\"\"/>");
    EXPECT_EQ(preload.get_title(), "the movie");
}

}  // namespace
}  // namespace kvn_preload_places_test
