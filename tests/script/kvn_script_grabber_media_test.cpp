// The grabber proxy on the elements of a fake keystone editor (a plain warp
// element, a grabber of 4 x 2 pixels with known bytes): found by name,
// followed through a rename and a deletion, not replaced by a later element
// of the name. The media proxy on a fake live source that takes PTZ and on
// a movie: every command row with its own and with a wrong value count,
// preset numbers, the failure texts in kvn.javascript_last_error, and no
// media kept open by a proxy.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "keystone/kvn_keystone_element_fixture.h"
#include "media/cache/kvn_cached_media.h"
#include "script/kvn_script_test_fixture.h"

namespace {

// A grabber's answers: its grab size and the bytes of its last grab.
class script_grab_element : public kvn_keystone2element {
public:
    // The element is built as type_plain, with a fixed square and texture range; what makes it a
    // grabber to a script is the two overrides below.
    explicit script_grab_element(kvn_keystone_editor_link& editor)
        : kvn_keystone2element(editor, {-0.5f, -0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 1.0f, 1.0f}, 2, 10, type_plain) {}
    std::pair<int, int> get_grab_size() const override { return {4, 2}; }
    void get_grabbed_pixels(std::vector<std::uint8_t>& pixels) const override {
        // 4 x 2 pixels at four bytes each make 32 bytes, so the size here and get_grab_size() have
        // to change together.
        pixels.resize(32);
        // Byte i holds i * 8, from 0 up to 31 * 8 = 248. Nothing wraps at 256, so each position
        // has a value of its own and a shifted or shortened copy shows.
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 8);
    }
};

// Joins a script engine to the keystone fixture's editor. Scripts reach elements only through
// program.find_element, so the tests change the editor directly and then ask a proxy what it sees.
class ScriptGrabber : public kvn_test::keystone_element_test {
protected:
    void SetUp() override {
        // The base comes first: the look-up reads editor at the time of each call, so elements
        // made later in a test are found too.
        keystone_element_test::SetUp();
        // The editor's look-up: the first element of the list with the name.
        program.find_element = [this](const wxString& name) {
            // A linear search by the name the element has now, so a rename counts at once, and of
            // two elements with one name the earlier in the list wins.
            for (kvn_keystone2element* element : editor->elements)
                if (element->keystone_element_name == name) return kvn_wptr<kvn_keystone2element>(element);
            // An unknown name gives an empty link, not a failure; kvn.grabber() still returns a
            // proxy, whose isvalid() is false.
            return kvn_wptr<kvn_keystone2element>();
        };
        engine = std::make_unique<kvn_script_engine>(program);
    }
    void TearDown() override {
        // The engine goes before the base's TearDown, because its look-up reaches into the editor
        // of that base.
        engine.reset();
        keystone_element_test::TearDown();
    }

    // Evaluates in context 1 each time, so a var from one call is there in the next. A failure's
    // text takes the place of the value. Booleans come back as "[true]", numbers with six decimals
    // as "4.000000", strings as they are.
    std::string run(const std::string& source) {
        const kvn_script_engine::evaluation result = engine->evaluate(1, source);
        return result.failed ? result.failed->text : result.text;
    }
    kvn_keystone2element& named(kvn_keystone2element& element, const char* name) {
        element.keystone_element_name = name;
        return element;
    }
    // The registry creates and later frees the element, while the editor's list only points to it.
    // Both steps are needed: an element missing from the list is not found by name, and
    // release_all_but() would free it.
    script_grab_element& make_grabber(const char* name) {
        script_grab_element& made = editor->registry.create<script_grab_element>(*editor);
        editor->elements.push_back(&made);
        named(made, name);
        return made;
    }
    // Takes the element out of the list and frees it, as the editor's
    // deletion and the next show load do.
    void delete_element(kvn_keystone2element& element) {
        // Out of the list first: the next line keeps whatever the list still names, so in the
        // other order the element would survive.
        std::erase(editor->elements, &element);
        editor->registry.release_all_but({editor->elements.begin(), editor->elements.end()}, editor->pivots);
    }

    // Declared before program, which is constructed from it; engine stands last, so it is also
    // destroyed first.
    kvn_test::scratch_config script_store;
    kvn_script_test::recording_script_services program{*script_store};
    std::unique_ptr<kvn_script_engine> engine;
};

// A plain element and a missing one differ in isvalid() alone: both give sizes of 0 and an empty
// array.
TEST_F(ScriptGrabber, AnswersForNoElementAWarpElementAndAGrabber) {
    named(make_element(), "warp");
    make_grabber("lights");
    struct grabber_case {
        const char* name;
        const char* valid;
        const char* width;
        const char* height;
        const char* data_length;
    };
    for (const grabber_case& c : {grabber_case{"nothing", "[false]", "0.000000", "0.000000", "0.000000"},
                                  grabber_case{"warp", "[true]", "0.000000", "0.000000", "0.000000"},
                                  grabber_case{"lights", "[true]", "4.000000", "2.000000", "32.000000"}}) {
        const std::string proxy = std::string("kvn.grabber('") + c.name + "')";
        EXPECT_EQ(run(proxy + ".isvalid()"), c.valid) << c.name;
        EXPECT_EQ(run(proxy + ".getGrabSizeX()"), c.width) << c.name;
        EXPECT_EQ(run(proxy + ".getGrabSizeY()"), c.height) << c.name;
        // Reading length needs an array even from an invalid proxy; an undefined answer would turn
        // this into a TypeError text.
        EXPECT_EQ(run(proxy + ".getData().length"), c.data_length) << c.name;
        // Surplus arguments of any type are ignored, and the answer is a real Array in all three
        // cases.
        EXPECT_EQ(run("Array.isArray(" + proxy + ".getData(1, 'ignored'))"), "[true]") << c.name;
    }
    // First, second and last byte: 0, 1 * 8 and 31 * 8. The script joins them into a string, so
    // they carry no six decimals.
    EXPECT_EQ(run("var d = kvn.grabber('lights').getData(); d[0] + ',' + d[1] + ',' + d[31]"), "0,8,248");
    // A name of the wrong type throws in kvn.grabber() itself, before there is a proxy to ask.
    EXPECT_EQ(run("kvn.grabber(3)"), "TypeError: Argument 0: expected string, got number");
}

// A proxy is bound to the element found when it was made, not to the name it was asked for.
TEST_F(ScriptGrabber, FollowsItsElementThroughARenameUntilItIsDeleted) {
    script_grab_element& grabber = make_grabber("lights");
    run("var kept = kvn.grabber('lights')");
    grabber.keystone_element_name = "renamed";
    EXPECT_EQ(run("kept.isvalid() + ' ' + kept.getGrabSizeX()"), "true 4") << "a rename keeps the link";
    // A new look-up compares the present names, so the old name finds nothing while kept still
    // works.
    EXPECT_EQ(run("kvn.grabber('lights').isvalid()"), "[false]");

    delete_element(grabber);
    EXPECT_EQ(run("kept.isvalid()"), "[false]");
    // The sum checks three answers at once: 0 + 0 + 0. One undefined among them would make it NaN.
    EXPECT_EQ(run("kept.getGrabSizeX() + kept.getGrabSizeY() + kept.getData().length"), "0.000000");

    make_grabber("lights");
    EXPECT_EQ(run("kept.isvalid()"), "[false]") << "an element made later under the name is not picked up";
    // Only a proxy made after the new element finds it; scripts have to ask again after a
    // deletion.
    EXPECT_EQ(run("kvn.grabber('lights').getData().length"), "32.000000");
}

// A live source: whether it takes PTZ, and the commands it was given.
class script_ptz_media : public kvn_cached_media {
public:
    // Kind and PTZ support are set apart from each other, so the tests choose both freely.
    script_ptz_media(kvn_config& config, int kind, bool ptz) : kvn_cached_media(config), kind_(kind), ptz_(ptz) {}
    int get_media_kind() const override { return kind_; }
    bool openVerifyInit(const wxString& /*name*/) override { return true; }
    void loadFrameIntoTexture(unsigned& /*frame*/, clip_ref /*clip*/, int /*offset*/) override {}
    bool ptz_is_supported() const override { return ptz_; }
    bool ptz_command(const wxString& command, const std::vector<float>& values) override {
        // The command is noted before the answer is given, so a test can tell a command the source
        // declined from one that never reached it.
        commands.emplace_back(std::string(command.utf8_str()), values);
        return answer;
    }

    std::vector<std::pair<std::string, std::vector<float>>> commands;
    bool answer = true;

private:
    int kind_;
    bool ptz_;
};

class ScriptMedia : public kvn_script_test::script_test {
protected:
    void SetUp() override {
        script_test::SetUp();
        // Each media has two owners, this fixture and the program.media map. The last test counts
        // on exactly that number.
        camera = std::make_shared<script_ptz_media>(*config_store, kvn_media_kind::live, true);
        movie = std::make_shared<script_ptz_media>(*config_store, kvn_media_kind::movie, false);
        program.media["NDI: camera"] = camera;
        program.media["/show/clip.mp4"] = movie;
    }
    void TearDown() override {
        program.media.clear();
        script_test::TearDown();
    }
    // The value of source in one context kept for the test, or its error.
    std::string run(const std::string& source) {
        const kvn_script_engine::evaluation result = engine->evaluate(1, source);
        return result.failed ? result.failed->text : result.text;
    }
    std::string last_error() { return run("kvn.javascript_last_error"); }

    std::shared_ptr<script_ptz_media> camera;
    std::shared_ptr<script_ptz_media> movie;
};

TEST_F(ScriptMedia, EveryCommandReachesTheSourceWithItsOwnValueCountOnly) {
    struct row {
        const char* command;
        int values;
    };
    const std::vector<row> rows = {
        {"ptz_auto_focus", 0},
        {"ptz_white_balance_auto", 0},
        {"ptz_white_balance_indoor", 0},
        {"ptz_white_balance_outdoor", 0},
        {"ptz_white_balance_oneshot", 0},
        {"ptz_exposure_auto", 0},
        {"ptz_zoom", 1},
        {"ptz_zoom_speed", 1},
        {"ptz_store_preset", 1},
        {"ptz_focus", 1},
        {"ptz_focus_speed", 1},
        {"ptz_exposure_manual", 1},
        {"ptz_recall_preset", 2},
        {"ptz_pan_tilt", 2},
        {"ptz_pan_tilt_speed", 2},
        {"ptz_white_balance_manual", 2},
        {"ptz_exposure_manual_v2", 3},
    };
    run("var cam = kvn.media('NDI: camera')");
    for (const row& r : rows) {
        // The entry at index n holds n values. A fifth entry is there because the three-value row
        // is also tried with four.
        const std::vector<const char*> values = {"", ", 0.25", ", 0.25, 0.5", ", 0.25, 0.5, 0.75",
                                                 ", 0.25, 0.5, 0.75, 1"};
        camera->commands.clear();
        // The call is left open for the values: "cam.ptz('ptz_zoom'" + ", 0.25" + ")".
        const std::string call = std::string("cam.ptz('") + r.command + "'";
        EXPECT_EQ(run(call + values[static_cast<std::size_t>(r.values)] + ")"), "[true]") << r.command;
        ASSERT_EQ(camera->commands.size(), 1u) << r.command;
        EXPECT_EQ(camera->commands[0].first, r.command);
        EXPECT_EQ(camera->commands[0].second.size(), static_cast<std::size_t>(r.values)) << r.command;
        // One value more: no row takes it.
        EXPECT_EQ(run(call + values[static_cast<std::size_t>(r.values) + 1] + ")"), "[false]") << r.command;
        // Still the one command from the good call: the wrong count was refused before the source
        // was asked.
        EXPECT_EQ(camera->commands.size(), 1u) << r.command;
    }
    // Each part gives false, so || goes on to the next and all three run: wrong case, a cut-off
    // name, too many values.
    EXPECT_EQ(run("cam.ptz('PTZ_ZOOM', 1) || cam.ptz('ptz_zoo', 1) || cam.ptz('ptz_zoom', 1, 2, 3, 4)"), "[false]");
    EXPECT_EQ(camera->commands.size(), 1u) << "exact names within their row only";
    EXPECT_EQ(last_error(), "No error") << "a refused command sets no text";
}

TEST_F(ScriptMedia, ValuesArePassedAsFloatsWithPresetNumbersCut) {
    run("var cam = kvn.media('NDI: camera')");
    EXPECT_EQ(run("cam.ptz('ptz_zoom', 1.0)"), "[true]");
    ASSERT_FALSE(camera->commands.empty());
    EXPECT_EQ(camera->commands.back().second, std::vector<float>{1.0f});
    run("cam.ptz('ptz_store_preset', 7.9)");
    // The preset number is cut, not rounded: 7.9 becomes 7.
    EXPECT_EQ(camera->commands.back().second, std::vector<float>{7.0f});
    run("cam.ptz('ptz_recall_preset', 3.5, 0.75)");
    // Only the first value of a recall is a preset number; 0.75 passes through unchanged.
    EXPECT_EQ(camera->commands.back().second, (std::vector<float>{3.0f, 0.75f}));
    run("cam.ptz('ptz_pan_tilt', 0.1, 'left')");
    EXPECT_EQ(camera->commands.back().second, (std::vector<float>{0.1f, 0.0f})) << "a non-number counts as 0";
    // From here the source takes the command but reports failure, which the script sees as false
    // with no error text.
    camera->answer = false;
    EXPECT_EQ(run("cam.ptz('ptz_focus', 0.5)"), "[false]") << "what the source could not do";
    EXPECT_EQ(last_error(), "No error");
}

TEST_F(ScriptMedia, FailuresSetTheLastErrorAndNoMediaIsKeptOpen) {
    struct failure_case {
        const char* script;
        const char* result;
        const char* last_error;
    };
    // The order of the rows matters, as the error text stays until another replaces it. The
    // movie's support query sets none and still shows JS001 from the row before; the valid camera
    // at the end still shows JS002.
    const std::vector<failure_case> cases = {
        {"kvn.media('NDI: camera').ptz('ptz_is_supported')", "[true]", "No error"},
        {"kvn.media('NDI: camera').ptz('ptz_is_supported', 1, 2)", "[true]", "No error"},
        {"kvn.media('NDI: camera').ptz()", "[false]", "JS001: ptz: not enough arguments"},
        {"kvn.media('/show/clip.mp4').ptz('ptz_is_supported')", "[false]", "JS001: ptz: not enough arguments"},
        {"kvn.media('/show/clip.mp4').ptz('ptz_pan_tilt', 0, 0)", "[false]", "JS003: ptz: media has no ptz support"},
        {"kvn.media('unknown').ptz('ptz_zoom', 1)", "[false]", "JS002: ptz: no media"},
        {"kvn.media('unknown').isvalid()", "[false]", "JS002: ptz: no media"},
        {"kvn.media('NDI: camera').isvalid()", "[true]", "JS002: ptz: no media"},
    };
    for (const failure_case& c : cases) {
        EXPECT_EQ(run(c.script), c.result) << c.script;
        EXPECT_EQ(last_error(), c.last_error) << c.script;
    }
    // The movie's missing support was noticed before ptz_command() was called.
    EXPECT_TRUE(movie->commands.empty());
    EXPECT_EQ(run("kvn.media('NDI: camera').ptz(5)"), "TypeError: Argument 0: expected string, got number");

    run("var kept = kvn.media('NDI: camera')");
    // The two owners are camera and the map; a proxy that shared ownership would make it three.
    EXPECT_EQ(camera.use_count(), 2) << "the proxy holds no owner";
    const std::weak_ptr<script_ptz_media> watch = camera;
    program.media.clear();
    // Both owners have to let go before the media can close; the map did so on the line above.
    camera.reset();
    EXPECT_TRUE(watch.expired()) << "the media closed under the live proxy";
    EXPECT_EQ(run("kept.isvalid()"), "[false]");
    // A proxy whose media has gone reports the same error as one for an unknown name.
    EXPECT_EQ(run("kept.ptz('ptz_zoom', 1)"), "[false]");
    EXPECT_EQ(last_error(), "JS002: ptz: no media");
    // A new heap starts over.
    engine->recreate();
    EXPECT_EQ(last_error(), "No error");
}

}  // namespace
