// Buttons: what they tell their target, their flags through the mouse
// events, drops on release (IO map facets, refused drops), the "Button"
// element, label shortening, the editor's UTF-8 buffer and the text
// button's ImGui label.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>
#include <tinyxml.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/kvn_osc_reply.h"
#include "control/kvn_patch_place.h"
#include "kvn_dispatch_test_support.h"
#include "kvn_imgui_test_frame.h"
#include "kvn_main_frame_scope.h"
#include "kvn_status_host_fake.h"
#include "kvn_widget_test_support.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_env.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_button.h"
#include "widgets/kvn_label_shortening.h"
#include "widgets/kvn_main_layout_host.h"
#include "widgets/kvn_preloadbutton.h"
#include "widgets/kvn_textbutton.h"
#include "widgets/kvn_utf8_buffer.h"
#include "widgets/pivots/kvn_mapfacet.h"

using kvn_test::listening_owner;
using kvn_test::point_at;
using kvn_test::probe_widget;
using kvn_test::record_drawn;

namespace {

// Drives buttons in two ways: by pointer positions dispatched against recorded screen rectangles,
// and by ImGui frames with a simulated mouse. The outcome is read from the notifications a
// listening owner collects, from the button's flags and from what a facet, a patch place or a
// status host received. Canvas size, screen rectangles and the hovered widget are shared between
// tests, so the fixture resets them. Label shortening and the UTF-8 buffer are plain functions,
// checked with tables of cases and without the fixture.
struct facet_probe : kvn_mapfacet {
    void connect_widget(const kvn_wptr<kvn_widget>& widget) override { connected.push_back(widget.target()); }
    std::vector<kvn_widget*> connected;
};

class Button : public kvn_test::registry_test {
protected:
    void SetUp() override {
        registry_test::SetUp();
        // point_at subtracts y from the canvas height, so the size must be set before a position
        // is: y 50 is stored as 300 - 50 = 250.
        kvn_shell::set_canvas_size(400, 300);
        reset_screen_rects();
        // An empty pointer forgets a widget that is still marked as hovered, so a test starts with
        // the pointer over nothing.
        track_hovered_widget({});
    }
    void TearDown() override {
        reset_screen_rects();
        kvn_shell::set_canvas_size(0, 0);
        registry_test::TearDown();
    }
    // The dispatch call takes no coordinates, so the pointer must be placed first; x and y are
    // canvas pixels with y up.
    void at(int x, int y, int kind) {
        point_at(x, y);
        dispatch_mouse_event(0, kind);
    }
};

TEST_F(Button, SetValueTellsTheTargetWhetherTheValueIsLow) {
    kvn_button button;
    EXPECT_FLOAT_EQ(button.get_value(), 0.0f);
    EXPECT_FALSE(button.is_draggable());
    listening_owner owner;
    // The second argument comes back as the id of each notification.
    button.set_target(owner.self(), 8);
    struct value_case {
        float requested;
        float value;
        float kind;
    };
    const float low = kvn_button::kind_value_low;
    const float high = kvn_button::kind_value_high;
    // The value is limited before the target hears of it: 2.0 arrives as 1.0, and NaN as 0.0,
    // which counts as low. 0.001 itself is still low.
    for (const value_case c :
         {value_case{0.0005f, 0.0005f, low}, value_case{0.5f, 0.5f, high}, value_case{2.0f, 1.0f, high},
          value_case{0.001f, 0.001f, low}, value_case{std::nanf(""), 0.0f, low}}) {
        SCOPED_TRACE(c.requested);
        // Emptied for each case, so that a size of 1 means exactly one notification per setValue.
        owner.heard.clear();
        button.setValue(c.requested);
        ASSERT_EQ(owner.heard.size(), 1u);
        EXPECT_FLOAT_EQ(owner.heard[0].id, 8.0f);
        EXPECT_FLOAT_EQ(owner.heard[0].value, c.value);
        EXPECT_FLOAT_EQ(owner.heard[0].kind, c.kind);
    }
}

TEST_F(Button, MouseEventsAreForwardedBeforeTheFlagsChange) {
    kvn_button button;
    listening_owner owner;
    button.set_target(owner.self(), 1);
    button.setValue(0.5f);
    // setValue has notified the owner as well; dropping that entry leaves only mouse events in the
    // list.
    owner.heard.clear();
    record_drawn(button, kvn_rect(0, 0, 100, 100), 0.5);

    kvn_shell::set_engine_time(1234.0);
    at(50, 50, kvn_mouse_kind::hover);
    EXPECT_TRUE(button.is_hovered());
    kvn_shell::set_engine_time(2000.0);
    at(51, 50, kvn_mouse_kind::hover);  // still hovered: the hover start stays
    at(51, 50, kvn_mouse_kind::press);
    EXPECT_TRUE(button.is_pressed());
    at(51, 50, kvn_mouse_kind::release);
    EXPECT_FALSE(button.is_pressed());
    EXPECT_FALSE(button.is_hovered());
    at(51, 50, kvn_mouse_kind::hover);
    at(51, 50, kvn_mouse_kind::press);
    // A drag off the canvas ends the press without a release: the owner hears drag_outside instead
    // of drag, and both flags clear.
    at(-5, 50, kvn_mouse_kind::drag);  // leaves the canvas
    EXPECT_FALSE(button.is_pressed());
    EXPECT_FALSE(button.is_hovered());
    at(300, 50, kvn_mouse_kind::hover);  // over nothing: the button is left

    namespace mouse = kvn_mouse_kind;
    // Both of the first two hovers are listed, so each move over the button is forwarded, not just
    // the entry. The move to x 300 shows up as leave, because the button's rectangle ends at 100.
    EXPECT_EQ(owner.kinds(), (std::vector<float>{mouse::hover, mouse::hover, mouse::press, mouse::release, mouse::hover,
                                                 mouse::press, mouse::drag_outside, mouse::leave}));
    for (const auto& n : owner.heard) EXPECT_FLOAT_EQ(n.value, 0.5f);
}

TEST_F(Button, AReleaseOverAnIoMapFacetConnectsTheButtonToItsKey) {
    kvn_button button;
    facet_probe facet;
    record_drawn(button, kvn_rect(0, 0, 100, 100), 0.5);
    record_drawn(facet, kvn_rect(200, 0, 300, 100), 0.5);
    // The press makes the button the source of the drag. At x 250 the pointer is outside the
    // button's rectangle but inside the facet's 200 to 300, so the release drops the button there.
    at(50, 50, kvn_mouse_kind::press);
    at(250, 50, kvn_mouse_kind::drag);
    at(250, 50, kvn_mouse_kind::release);
    // A single entry: the drag over the facet does not connect anything, only the release does.
    EXPECT_EQ(facet.connected, (std::vector<kvn_widget*>{&button}));
    EXPECT_FALSE(button.is_pressed());
}

TEST_F(Button, DropsOntoNothingOrOntoItselfAreRefused) {
    kvn_button button;
    probe_widget other;
    EXPECT_FALSE(button.dropped_on({}, 0));
    EXPECT_FALSE(button.dropped_on(button.self(), 0));
    EXPECT_TRUE(button.dropped_on(other.self(), 0));

    // A release over no widget: the drop is refused, the flags still clear.
    record_drawn(button, kvn_rect(0, 0, 100, 100), 0.5);
    at(50, 50, kvn_mouse_kind::press);
    at(300, 50, kvn_mouse_kind::release);
    EXPECT_FALSE(button.is_pressed());
    EXPECT_FALSE(button.is_hovered());
}

TEST_F(Button, TheButtonElementHoldsTheValueAndTheWidgetPart) {
    kvn_button button;
    button.set_bbox(kvn_rect(0.5f, 0, 2, 1));
    // 0.625 is 5/8, which a float holds exactly, so the text in the element and the value read
    // back need no rounding.
    button.setValue(0.625f);
    TiXmlElement parent("Parent");
    button.store_xml(&parent);
    // store_xml adds its own element below the parent it is given, while load_xml takes that
    // element itself.
    const TiXmlElement* element = parent.FirstChildElement("Button");
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->Attribute("value"), "0.625");
    const TiXmlElement* inner = element->FirstChildElement("InnerWidget");
    ASSERT_NE(inner, nullptr);

    // A second button starts with a value of 0, so what it shows afterwards must come from the
    // element.
    kvn_button loaded;
    loaded.load_xml(element, 1);
    EXPECT_FLOAT_EQ(loaded.get_value(), 0.625f);
    EXPECT_FLOAT_EQ(loaded.get_bbox().x1, 0.5f);
    EXPECT_FLOAT_EQ(loaded.get_bbox().x2, 2.0f);

    // Without value the value stays; without InnerWidget the widget part.
    TiXmlElement bare("Button");
    loaded.load_xml(&bare, 1);
    EXPECT_FLOAT_EQ(loaded.get_value(), 0.625f);
    EXPECT_FLOAT_EQ(loaded.get_bbox().x2, 2.0f);
    // Text that is not a number is treated like a missing attribute: the value loaded before
    // stays.
    bare.SetAttribute("value", "not a number");
    loaded.load_xml(&bare, 1);
    EXPECT_FLOAT_EQ(loaded.get_value(), 0.625f);
    bare.SetAttribute("value", "3");
    loaded.load_xml(&bare, 1);
    EXPECT_FLOAT_EQ(loaded.get_value(), 1.0f) << "through setValue, clamped";
}

TEST(LabelShortening, PathsShowTheirNameLongLabelsEndInDotsAndRestingScrolls) {
    const wxString path = wxS("C:\\media\\clips\\intro_sequence_final.mov");
    struct label_case {
        wxString text;
        int room;
        bool scrolling;
        std::int64_t elapsed;
        wxString shown;
    };
    // At rest a path is reduced to what follows its last slash of either kind. A label that is too
    // long keeps room - 1 characters and gets two dots, so room 12 keeps 11 of them. Scrolling
    // uses the whole path and moves on after 1000 ms: at 1999 ms, 999 / 250 gives 3 characters
    // skipped. The 39 characters of the path stop at 39 - 12 = 27 skipped.
    const label_case cases[] = {
        {path, 12, false, 0, wxS("intro_seque..")},
        {wxS("/media/clips/intro_sequence_final.mov"), 12, false, 0, wxS("intro_seque..")},
        {wxS("C:/media\\clip.mov"), 12, false, 0, wxS("clip.mov")},
        {path, 12, true, 600, wxS("C:\\media\\cli")},  // rested 500 ms: the whole text from its start
        {path, 12, true, 1000, wxS("C:\\media\\cli")},
        {path, 12, true, 1250, wxS(":\\media\\clip")},  // one character every 250 ms
        {path, 12, true, 1999, wxS("media\\clips\\")},
        {path, 12, true, 100000, path.Right(12)},  // until the end is visible
        {wxS("ab"), 2, false, 0, wxS("ab")},       // never shortened when it fits
        {wxS("abc"), 2, false, 0, wxS("a..")},
        {wxS("short"), 12, true, 5000, wxS("short")},
    };
    for (const label_case& c : cases) {
        SCOPED_TRACE(c.text + " room " + std::to_string(c.room) + " elapsed " + std::to_string(c.elapsed));
        EXPECT_EQ(shorten_label(c.text, c.room, c.scrolling, c.elapsed), c.shown);
    }
}

TEST(Utf8Buffer, TheTextIsCutAtACharacterBoundaryWithRoomForTheTerminator) {
    struct buffer_case {
        wxString text;
        std::size_t bytes;  // written before the terminator
    };
    // One of the 2048 bytes is for the terminator, which leaves 2047. With two bytes per character
    // 1023 fit, making 2046 bytes; the odd byte stays unused rather than holding half a character.
    const buffer_case cases[] = {
        {wxS("Go"), 2},
        {wxString('a', 2048), 2047},                // 2048 characters, 2047 bytes fit
        {wxString(wxUniChar(0xE9), 2048), 2046},    // two bytes each: no half character
        {wxString(wxUniChar(0x20AC), 2048), 2046},  // three bytes each: 682 characters
        {wxString('a', 3000), 2047},
        {wxString(wxUniChar(0x1F600), 600), 2044},  // four bytes each: 511 characters
    };
    for (const buffer_case& c : cases) {
        std::array<char, 2048> buffer;
        // The filler is not zero, so a terminator found below must have been written by the call.
        buffer.fill('x');
        EXPECT_EQ(fill_utf8_buffer(c.text, 2048, buffer), c.bytes);
        EXPECT_EQ(buffer[c.bytes], '\0');
        const wxString back = wxString::FromUTF8(buffer.data());
        // FromUTF8 gives an empty string for invalid UTF-8, so a character cut in half would show
        // up here.
        EXPECT_FALSE(back.empty()) << "valid UTF-8";
        EXPECT_TRUE(c.text.StartsWith(back));
    }
    std::array<char, 4> tiny;
    // One character of three bytes and the terminator fill the four bytes; the second character is
    // left out whole.
    EXPECT_EQ(fill_utf8_buffer(wxString(wxUniChar(0x20AC), 2), 2048, tiny), 3u);
    EXPECT_EQ(fill_utf8_buffer(wxS("abc"), 2, tiny), 2u) << "at most max_chars characters";
    EXPECT_STREQ(tiny.data(), "ab");
    // An empty span has no room even for the terminator, so the result is 0.
    EXPECT_EQ(fill_utf8_buffer(wxS("abc"), 2, std::span<char>()), 0u);
}

// Text buttons take their font size from the DPI scale: they need the
// main frame, so a display.
class TextButton : public kvn_test::with_main_frame<Button> {};

TEST_F(TextButton, APatchDroppedOnAPreloadButtonGoesToItsPreloadPlace) {
    // The probe needs both bases: it is set as the delegate through its widget pointer and
    // receives the patch as a kvn_patch_place.
    struct place_probe : probe_widget, kvn_patch_place {
        bool store_patch_at_place(const TiXmlElement& patch) override {
            stored.push_back(patch.Value());
            return true;
        }
        std::vector<std::string> stored;
    };
    kvn_preloadbutton button;
    place_probe place;
    const TiXmlElement patch("KovantaPatch_V2_0");
    EXPECT_FALSE(button.store_patch(patch)) << "no delegate";
    button.set_delegate(place.self());
    EXPECT_TRUE(button.store_patch(patch));
    EXPECT_EQ(place.stored, (std::vector<std::string>{"KovantaPatch_V2_0"}));
}

TEST_F(TextButton, TheImGuiCaptionIsTheTextAndTheLabelOnlyIdentifiesTheItem) {
    kvn_test::imgui_test_context imgui(400, 300);
    kvn_textbutton button;
    button.set_text(wxS("Go"));
    listening_owner owner;
    button.set_target(owner.self(), 4);
    ImGuiID item = 0;
    ImGuiID expected = 0;
    float width = 0.0f;
    float expected_width = 0.0f;
    // The ID and size are read right after the button because ImGui reports them for the last item
    // drawn. GetID must run in the same window, since the window's ID is part of the hash.
    const auto draw = [&] {
        ImGui::SetCursorScreenPos(ImVec2(20, 30));
        button.draw_imgui(wxS("play"), {-1.0, -1.0});
        item = ImGui::GetItemID();
        // ImGui shows only the text before ## but hashes the whole string, so the expected ID
        // contains both caption and label.
        expected = ImGui::GetID("Go##play");
        width = ImGui::GetItemRectSize().x;
        expected_width = ImGui::CalcTextSize("Go").x + 2 * ImGui::GetStyle().FramePadding.x;
    };
    imgui.frame(0, 0, false, draw);
    EXPECT_EQ(item, expected);
    EXPECT_FLOAT_EQ(width, expected_width) << "sized to the caption Go alone";
    EXPECT_TRUE(button.get_screen_rect().equals(kvn_rect(20, 30, 20 + expected_width, 30 + ImGui::GetFrameHeight())));

    // A click takes several frames: the pointer rests on the button, presses and lets go. The one
    // notification below shows that hovering and pressing send nothing of their own here.
    imgui.frame(25, 35, false, draw);
    imgui.frame(25, 35, true, draw);
    imgui.frame(25, 35, false, draw);  // clicked
    EXPECT_EQ(owner.kinds(), (std::vector<float>{kvn_button::kind_value_low}));

    // A new caption takes effect in the next frame.
    button.set_text(wxS("Stop"));
    imgui.frame(0, 0, false, [&] {
        button.draw_imgui(wxS("play"), {-1.0, -1.0});
        item = ImGui::GetItemID();
        // The caption is part of the hash, so a new caption also gives the item a new ID.
        expected = ImGui::GetID("Stop##play");
    });
    EXPECT_EQ(item, expected);
}

TEST_F(TextButton, ADoubleClickOpensTheEditorAndAClickElsewhereClosesIt) {
    kvn_test::imgui_test_context imgui(400, 300);
    kvn_textbutton button;
    button.set_text(wxS("Name"));
    ImGuiID item = 0;
    ImGuiID captioned = 0;
    ImGuiID bare = 0;
    const auto draw = [&] {
        ImGui::SetCursorScreenPos(ImVec2(20, 30));
        button.draw_imgui_editable(wxS("cell"), {120.0, 20.0});
        item = ImGui::GetItemID();
        captioned = ImGui::GetID("Name##cell");
        bare = ImGui::GetID("##cell");
    };
    imgui.frame(30, 35, false, draw);
    EXPECT_EQ(item, captioned);
    imgui.frame(30, 35, true, draw);
    imgui.frame(30, 35, false, draw);
    EXPECT_FALSE(button.is_editing()) << "one click";
    imgui.frame(30, 35, true, draw);  // the second click: a double click
    EXPECT_TRUE(button.is_editing());
    // Letting go after the second press must leave the editor open.
    imgui.frame(30, 35, false, draw);
    EXPECT_EQ(item, bare) << "no caption under the editor";
    EXPECT_TRUE(button.is_editing());
    // The pointer moves away with the mouse button up, so that the next frame is a new press
    // outside the editor and not a drag out of it.
    imgui.frame(300, 200, false, draw);
    imgui.frame(300, 200, true, draw);  // a click outside the editor
    EXPECT_FALSE(button.is_editing());
    EXPECT_EQ(button.get_text(), wxS("Name"));
}

TEST_F(TextButton, HoverShowsTheLabelInTheStatusFieldAndTheLabelIsTheOscReply) {
    kvn_test::status_host host;
    // Every other kind of append leaves a marker, so the comparison below also fails if the label
    // is sent as anything but one plain string.
    struct string_reply : kvn_osc_reply {
        void append_float(float) override { strings.push_back("(float)"); }
        void append_string(const std::string& text) override { strings.push_back(text); }
        void append_int32(std::int32_t) override { strings.push_back("(int32)"); }
        void append_bool(bool) override { strings.push_back("(bool)"); }
        void append_rgba(std::uint32_t) override { strings.push_back("(rgba)"); }
        void begin_array() override { strings.push_back("["); }
        void end_array() override { strings.push_back("]"); }
        std::size_t packet_size() const override { return 0; }
        std::vector<std::string> strings;
    } reply;

    kvn_textbutton button;
    button.set_name(wxS("play button"));
    button.set_label(wxS("Play"));
    EXPECT_EQ(button.get_label(), wxS("Play"));
    record_drawn(button, kvn_rect(0, 0, 100, 100), 0.5);
    // The optional lets the test end the installation with reset() halfway through, while the host
    // and its recorded texts live on for the checks.
    std::optional<kvn_scoped_install<kvn_main_layout_host>> installed(std::in_place, host);
    at(50, 50, kvn_mouse_kind::hover);  // no status field yet
    EXPECT_TRUE(host.texts.empty());
    probe_widget field(kvn_widget_kind::status_field);
    host.field = field.self();
    at(51, 50, kvn_mouse_kind::hover);
    installed.reset();
    EXPECT_EQ(host.texts, (std::vector<wxString>{wxS("play button"), wxS("Play")}))
        << "the widget's name, then the label";

    button.osc_append_reply(reply);
    EXPECT_EQ(reply.strings, (std::vector<std::string>{"Play"}));
    button.clear_text();
    EXPECT_TRUE(button.get_text().empty());
}

}  // namespace
