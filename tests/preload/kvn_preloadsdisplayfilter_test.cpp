// The Preload tab's display filters over five places (a picture, movies of
// two sizes and lengths, an empty place, tags) and fake Clip Trigger cells:
// each criterion with Include and Exclude and both conditions as one table,
// AND of filters, inactive filters, removal at the next drawing, the
// "filter" elements through the tabs' element, and overlong tag texts.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/report/kvn_report.h"
#include "preload/kvn_preload_places_fixture.h"
#include "preload/kvn_preloadsdisplayfilter.h"
#include "preload/kvn_preloadsdisplayfilter_list.h"
#include "preload/kvn_preloadtab.h"
#include "preload/kvn_preloadtabscontainer.h"
#include "support/kvn_test_env.h"

namespace kvn_preload_places_test {
namespace {

// Fake media of a kind, a size and a length.
class filter_media : public kvn_test::clip_fake_media {
public:
    // A length is the frame count times 40 ms, so 100 frames make the 4000 ms movie and a single
    // frame the 40 ms picture.
    filter_media(int kind, int w, int h, unsigned frames) : clip_fake_media(frames, 40.0f, kind) {
        // Both fields come from the base, which the initialiser list cannot name, so they are set
        // here.
        width = w;
        height = h;
    }
};

using filter_f = kvn_preloadsdisplayfilter;

// Five places that each criterion splits differently: only place 1 is longer than 3 s, places 0
// and 1 are wider than 1280, and the tags hold "show" and "Show" to tell case apart. The tests
// build their own filter lists and ask them about these places through shown().
class displayfilter_test : public places_test {
protected:
    void SetUp() override {
        places_test::SetUp();
        // A fatal failure in the base's SetUp returns from that function alone. Without this check
        // the lines below would run on a fixture that is only half built.
        if (HasFatalFailure()) return;
        canvas().grow_to(5);
        add_media(0, kvn_media_kind::picture, 1920, 1080, 1, "");          // 40 ms
        add_media(1, kvn_media_kind::movie, 1920, 1080, 100, "live act");  // 4000 ms
        add_media(2, kvn_media_kind::movie, 1280, 720, 50, "Show night");  // 2000 ms
        // With tags but no media, this place counts as length, width and height 0 and as type
        // not_a_media, yet a tag filter can still find it.
        preload_at(3).set_tags("show");                                    // empty place
        add_media(4, kvn_media_kind::movie, 1280, 720, 50, "the show");    // 2000 ms
        // Cells of the active grid name places 2 and 5 (indexes 1 and 4),
        // and a number past the bank.
        trigger_cells.numbers = {2, 5, 99};
    }
    // The places hold plain pointers to objects owned by this fixture's media vector, which is
    // destroyed with the fixture. They are set back to null before the base tears down, so no
    // place is left with a pointer to a deleted object.
    void TearDown() override {
        for (int i = 0; i < 5; ++i) preload_at(static_cast<unsigned>(i)).set_media(nullptr);
        places_test::TearDown();
    }
    // The vector keeps ownership and the place gets the bare pointer. Since the vector stores
    // unique_ptrs, its growth moves the pointers and not the media, and addresses handed out
    // earlier stay valid.
    void add_media(unsigned index, int kind, int w, int h, unsigned frames, const char* tags) {
        media.push_back(std::make_unique<filter_media>(kind, w, h, frames));
        preload_at(index).set_media(media.back().get());
        preload_at(index).set_tags(tags);
    }
    // The indexes of the places that pass the list, after a drawing's
    // collection of the trigger cells.
    std::vector<int> shown(kvn_preloadsdisplayfilter_list& list) {
        // passes() answers an in-playlist filter from the numbers gathered here, so the collection
        // has to come before the first question.
        list.collect_trigger_numbers(trigger_cells);
        std::vector<int> indexes;
        for (int i = 0; i < 5; ++i)
            if (list.passes(place(i))) indexes.push_back(i);
        return indexes;
    }
    // Owns the media for as long as the places point at them; TearDown unhooks the places first.
    std::vector<std::unique_ptr<filter_media>> media;
};

// One row of the table: the settings of a single filter and the indexes it must let through, in
// ascending order because shown() walks the places from 0 up.
struct filter_case {
    const char* name;
    int mode;
    int by;
    int condition;
    int value;  // the criterion's threshold or kind
    // Comma-separated expressions for the by_tag rows; the other rows leave it empty.
    const char* tags;
    std::vector<int> expected;
};

// Each row runs one filter over the five places. With exclude, length and more than 3000, only
// place 1 matches (4000 > 3000), and exclude turns that round to {0, 2, 3, 4}. With less_than
// 2000, places 2 and 4 sit exactly on the bound and still pass.
TEST_F(displayfilter_test, each_criterion_with_both_modes_and_conditions) {
    const int in = filter_f::include;
    const int ex = filter_f::exclude;
    const int more = filter_f::more_than;
    const int less = filter_f::less_than;
    // Type, playlist and tag have no threshold, but the condition still counts: less_than reverses
    // their answer, so type movie gives {0, 3} instead of {1, 2, 4}. For tags, "live,,x" splits
    // into "live", an empty pattern and "x"; the empty one is found in any text, so even untagged
    // place 0 passes. "live," yields just one pattern and so only place 1.
    const filter_case cases[] = {
        {"length above 0 hides the empty place", in, filter_f::by_length, more, 0, "", {0, 1, 2, 4}},
        {"length above 3 s", in, filter_f::by_length, more, 3000, "", {1}},
        {"length up to 3 s", in, filter_f::by_length, less, 3000, "", {0, 2, 3, 4}},
        {"excluded length above 3 s", ex, filter_f::by_length, more, 3000, "", {0, 2, 3, 4}},
        {"excluded length up to 3 s", ex, filter_f::by_length, less, 3000, "", {1}},
        {"more than is strict", in, filter_f::by_length, more, 2000, "", {1}},
        {"less than includes the bound", in, filter_f::by_length, less, 2000, "", {0, 2, 3, 4}},
        {"width above 1280", in, filter_f::by_width, more, 1280, "", {0, 1}},
        {"excluded width above 1280", ex, filter_f::by_width, more, 1280, "", {2, 3, 4}},
        {"width up to 1280", in, filter_f::by_width, less, 1280, "", {2, 3, 4}},
        {"height above 720", in, filter_f::by_height, more, 720, "", {0, 1}},
        {"excluded height up to 720", ex, filter_f::by_height, less, 720, "", {0, 1}},
        {"type ffmpeg", in, filter_f::by_type, more, kvn_media_kind::movie, "", {1, 2, 4}},
        {"type ffmpeg under the stored condition", in, filter_f::by_type, less, kvn_media_kind::movie, "", {0, 3}},
        {"excluded type ffmpeg", ex, filter_f::by_type, more, kvn_media_kind::movie, "", {0, 3}},
        {"type of the empty place", in, filter_f::by_type, more, kvn_media_kind::not_a_media, "", {3}},
        {"a criterion past the list tests as type", in, 9, more, kvn_media_kind::picture, "", {0}},
        {"a negative criterion tests as type", in, -1, more, kvn_media_kind::picture, "", {0}},
        {"in playlist", in, filter_f::by_in_playlist, more, 0, "", {1, 4}},
        {"excluded in playlist", ex, filter_f::by_in_playlist, more, 0, "", {0, 2, 3}},
        {"in playlist under the stored condition", in, filter_f::by_in_playlist, less, 0, "", {0, 2, 3}},
        {"tags live or show, case-sensitive", in, filter_f::by_tag, more, 0, "live,show", {1, 3, 4}},
        {"tag Show", in, filter_f::by_tag, more, 0, "Show", {2}},
        {"excluded tag show", ex, filter_f::by_tag, more, 0, "show", {0, 1, 2}},
        {"tag under the stored condition", in, filter_f::by_tag, less, 0, "show", {0, 1, 2}},
        {"two commas give an empty pattern matching all", in, filter_f::by_tag, more, 0, "live,,x", {0, 1, 2, 3, 4}},
        {"a trailing comma gives no pattern", in, filter_f::by_tag, more, 0, "live,", {1}},
        {"an empty text matches nothing", in, filter_f::by_tag, more, 0, "", {}},
        {"a broken pattern matches nothing, the others count", in, filter_f::by_tag, more, 0, "(,live", {1}},
        {"a broken pattern alone", in, filter_f::by_tag, more, 0, "[", {}},
        {"an extended expression", in, filter_f::by_tag, more, 0, "^(the|live) ", {1, 4}},
        {"spaces belong to the pattern", in, filter_f::by_tag, more, 0, " show", {4}},
    };
    for (const filter_case& c : cases) {
        // A fresh list for each row, so no filter or collected number carries over from the row
        // before.
        kvn_preloadsdisplayfilter_list list;
        filter_f& filter = *list.add_filter();
        filter.set_filter_mode(c.mode);
        filter.set_val_if_cond(c.condition);
        // One value fills all four fields, which lets the table do with a single column; the
        // criterion set last decides which field is compared.
        filter.set_var_length(c.value);
        filter.set_var_width(c.value);
        filter.set_var_height(c.value);
        filter.set_val_type(c.value);
        filter.set_tag_text(c.tags);
        filter.set_filter_by(c.by);
        EXPECT_EQ(shown(list), c.expected) << c.name;
    }
}

TEST_F(displayfilter_test, filters_combine_by_and_and_inactive_ones_pass_everything) {
    kvn_preloadsdisplayfilter_list list;
    EXPECT_EQ(shown(list), (std::vector<int>{0, 1, 2, 3, 4}));
    // This reference is used again after the second add_filter, so the list must keep a filter at
    // its address while it grows.
    filter_f& type = *list.add_filter();
    type.set_val_type(kvn_media_kind::picture);
    type.set_filter_by(filter_f::by_type);
    list.add_filter();  // the defaults: length above 0
    // Type picture passes {0} and length above 0 passes {0, 1, 2, 4}; only place 0 is in both.
    EXPECT_EQ(shown(list), (std::vector<int>{0}));
    type.set_active(false);
    // With the type filter switched off, the length filter alone decides, and it hides just the
    // empty place 3.
    EXPECT_EQ(shown(list), (std::vector<int>{0, 1, 2, 4}));
    list.get_filters()[1]->set_active(false);
    EXPECT_EQ(shown(list), (std::vector<int>{0, 1, 2, 3, 4}));
    // An empty reference is a fault once an active filter asks for it.
    EXPECT_TRUE(list.passes({}));
    // Until here both filters were inactive and the empty reference was never looked at. One
    // active filter is enough to make the same call throw.
    type.set_active(true);
    EXPECT_THROW(list.passes({}), std::runtime_error);
}

TEST_F(displayfilter_test, in_playlist_asks_the_cells_once_per_drawing) {
    kvn_preloadsdisplayfilter_list list;
    list.add_filter()->set_filter_by(filter_f::by_in_playlist);
    // Cell numbers count from 1 and places from 0, so 2 and 5 mean indexes 1 and 4. The number 99
    // lies past the five places and matches none.
    EXPECT_EQ(shown(list), (std::vector<int>{1, 4}));
    // The active grid switches: the places keep their answers until the
    // tab's next drawing collects the cells again.
    trigger_cells.numbers = {1};
    // passes() is called directly here, without the collection that shown() does first, so the old
    // numbers 2 and 5 still hold.
    EXPECT_TRUE(list.passes(place(1)));
    EXPECT_FALSE(list.passes(place(0)));
    EXPECT_EQ(shown(list), (std::vector<int>{0}));
    trigger_cells.numbers.clear();
    // An empty collection means that no place is in the playlist; it does not switch the filter
    // off.
    EXPECT_EQ(shown(list), (std::vector<int>{}));
}

// set_pending_removal() only notes an index, and the filter stays in the list until
// apply_pending_removal() runs. The widths 100, 200 and 300 serve as labels that show which filter
// went and that the order of the rest is kept.
TEST_F(displayfilter_test, a_removal_waits_for_the_next_drawing_and_keeps_the_others) {
    kvn_preloadsdisplayfilter_list list;
    for (int width : {100, 200, 300}) {
        filter_f& filter = *list.add_filter();
        filter.set_var_width(width);
        filter.set_filter_by(filter_f::by_width);
    }
    list.set_pending_removal(0);
    EXPECT_EQ(list.get_filters().size(), 3u);
    list.apply_pending_removal();
    // Fatal, because the next two lines index into the list.
    ASSERT_EQ(list.get_filters().size(), 2u);
    EXPECT_EQ(list.get_filters()[0]->get_var_width(), 200);
    EXPECT_EQ(list.get_filters()[1]->get_var_width(), 300);
    // Applying a removal also resets the request; otherwise the next drawing would take out the
    // filter that moved up to index 0.
    EXPECT_EQ(list.get_pending_removal(), kvn_preloadsdisplayfilter_list::no_removal);
    // An index outside the list is ignored and kept.
    list.set_pending_removal(2);
    // With two filters left, index 2 is the first one past the end.
    list.apply_pending_removal();
    EXPECT_EQ(list.get_filters().size(), 2u);
    EXPECT_EQ(list.get_pending_removal(), 2);
}

// Filters are written, read back and written again, and both texts must agree. The last part feeds
// sparse elements straight to a list to see which values stay at their defaults.
TEST_F(displayfilter_test, filter_elements_round_trip_in_order_with_defaults_for_missing_attributes) {
    // The main tab's filters go into "first_tab".
    canvas().tabs().main_tab().get_filters().add_filter()->set_filter_by(filter_f::by_in_playlist);
    kvn_preloadtab& tab = *canvas().tabs().add_tab("F");
    kvn_preloadsdisplayfilter_list& list = tab.get_filters();
    filter_f& first = *list.add_filter();
    first.set_var_length(1500);
    first.set_filter_mode(filter_f::exclude);
    filter_f& second = *list.add_filter();
    // Holds two-byte characters and the XML specials &, < and >, so the text has to come through
    // both the UTF-8 conversion and the escaping unharmed.
    second.set_tag_text(wxString::FromUTF8("live,\xC3\xA9t\xC3\xA9 & <show>"));
    second.set_filter_by(filter_f::by_tag);
    second.set_active(false);
    TiXmlElement stored("tabs");
    canvas().tabs().store_tabs(stored);
    TiXmlPrinter printer;
    // With no indent and no line breaks the output is a single line that can be compared with a
    // literal.
    printer.SetIndent("");
    printer.SetLineBreak("");
    stored.Accept(&printer);
    const std::string text = printer.CStr();
    // Every attribute is written, even at its default value, and the main tab's filter lands in
    // "first_tab" rather than in a titled tab.
    EXPECT_EQ(text,
              "<tabs><first_tab><filter var_length=\"0\" var_width=\"0\" var_height=\"0\" val_type=\"0\" "
              "val_if_cond=\"1\" filter_by=\"4\" filter_mode=\"0\" active=\"1\" tag_text=\"\" /></first_tab>"
              "<tab title=\"F\">"
              "<filter var_length=\"1500\" var_width=\"0\" var_height=\"0\" val_type=\"0\" val_if_cond=\"1\" "
              "filter_by=\"1\" filter_mode=\"1\" active=\"1\" tag_text=\"\" />"
              "<filter var_length=\"0\" var_width=\"0\" var_height=\"0\" val_type=\"0\" val_if_cond=\"1\" "
              "filter_by=\"5\" filter_mode=\"0\" active=\"0\" tag_text=\"live,\xC3\xA9t\xC3\xA9 &amp; &lt;show&gt;\" />"
              "</tab></tabs>");
    // The text is well-formed XML to an outside reader.
    const std::string path = testing::TempDir() + "kvn_displayfilter_tabs.xml";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before xmllint opens it.
    std::ofstream(path) << text;
    // An exit status of 0 means well-formed. The test needs xmllint on the path, since a command
    // that cannot be found also returns non-zero.
    EXPECT_EQ(std::system(("xmllint --noout " + path + " 2>/dev/null").c_str()), 0);
    std::remove(path.c_str());

    TiXmlDocument document;
    document.Parse(text.c_str());
    ASSERT_FALSE(document.Error());
    // A list's load_xml() appends, so equal texts below also show that load_tabs() emptied the
    // main tab's list first; otherwise "first_tab" would hold its filter twice.
    canvas().tabs().load_tabs(*document.RootElement());
    TiXmlElement again("tabs");
    canvas().tabs().store_tabs(again);
    TiXmlPrinter reprinted;
    reprinted.SetIndent("");
    reprinted.SetLineBreak("");
    again.Accept(&reprinted);
    EXPECT_EQ(std::string(reprinted.CStr()), text);

    // Missing attributes keep the defaults; "active" is true only for 1.
    kvn_preloadsdisplayfilter_list partial;
    TiXmlDocument sparse;
    sparse.Parse(
        "<tab title=\"x\"><filter var_width=\"640\"/><filter active=\"2\" filter_by=\"4\"/>"
        "<filter filter_mode=\"x\"/></tab>");
    ASSERT_FALSE(sparse.Error());
    partial.load_xml(*sparse.RootElement());
    ASSERT_EQ(partial.get_filters().size(), 3u);
    const filter_f& a = *partial.get_filters()[0];
    EXPECT_EQ(a.get_var_width(), 640);
    EXPECT_EQ(a.get_filter_by(), filter_f::by_length);
    EXPECT_EQ(a.get_val_if_cond(), filter_f::more_than);
    EXPECT_TRUE(a.is_active());
    EXPECT_FALSE(partial.get_filters()[1]->is_active());
    EXPECT_EQ(partial.get_filters()[1]->get_filter_by(), filter_f::by_in_playlist);
    // "x" is not a number, so the attribute is treated like a missing one.
    EXPECT_EQ(partial.get_filters()[2]->get_filter_mode(), filter_f::include);
    // Loading appends to the filters held.
    partial.load_xml(*sparse.RootElement());
    // Three filters were held and the same three elements are read again, which makes six.
    EXPECT_EQ(partial.get_filters().size(), 6u);
}

TEST_F(displayfilter_test, an_overlong_tag_text_is_cut_at_a_character_boundary) {
    // 1500 two-byte characters: 3000 bytes, cut to 2046 (1023 characters).
    std::string long_text;
    for (int i = 0; i < 1500; ++i) long_text += "\xC3\xA9";
    TiXmlElement element("filter");
    element.SetAttribute("filter_by", 5);
    element.SetAttribute("tag_text", long_text.c_str());
    // The record of texts already logged outlives a single test, so it is emptied first; a message
    // logged earlier would otherwise stay silent here.
    forget_logged_once_texts();
    kvn_test::log_recorder log;
    kvn_preloadsdisplayfilter_list list;
    filter_f& filter = *list.add_filter();
    filter.load_xml(element);
    // The same overlong text a second time; only the first load may log the cut.
    list.add_filter()->load_xml(element);
    const auto count_of = [&log](const std::string& part) {
        int found = 0;
        for (const std::string& text : log.texts(wxLOG_Message)) found += text.find(part) != std::string::npos ? 1 : 0;
        return found;
    };
    EXPECT_EQ(count_of("cut to fit the tag field"), 1) << "logged once";
    EXPECT_EQ(filter.get_tag_text().utf8_string().size(), 2046u);
    // 2046 bytes at two bytes each are 1023 characters, so no half character was left at the end.
    EXPECT_EQ(filter.get_tag_text().length(), 1023u);
    // The text has no comma, so it forms one pattern, and the shortened text must still compile.
    ASSERT_EQ(filter.get_tag_patterns().size(), 1u);
    EXPECT_TRUE(filter.get_tag_patterns()[0]);

    struct cut_case {
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    // The limit counts bytes, and a character that does not fit whole is dropped. Two euro signs
    // take 3 bytes each, so a limit of 4 keeps one; the four-byte character does not fit into 3
    // and leaves nothing, not even the "!" behind it.
    const cut_case cuts[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc"},
        {"a\xC3\xA9", 2, "a"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 4, "\xE2\x82\xAC"},
        {"\xF0\x9F\x8E\xAC!", 3, ""},
        {"", 0, ""},
    };
    for (const cut_case& c : cuts) EXPECT_EQ(filter_f::cut_utf8(c.text, c.limit), c.expected) << c.text;

    // A pattern that does not compile is named once, however often it is
    // compiled.
    filter.set_tag_text("(,live");
    // The two texts differ but share the broken "(", so a count of one shows that the message is
    // remembered by pattern and not by whole text.
    filter.set_tag_text("(,show");
    EXPECT_EQ(count_of("does not compile and matches nothing: ("), 1);
    // Leaves the record empty for the tests that run after this one.
    forget_logged_once_texts();
}

}  // namespace
}  // namespace kvn_preload_places_test
