// The widget base: defaults, children and names, identifiers as text,
// clipboard, layout rectangle, edge flags and the default draw (GL calls
// recorded without a context).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include "foundation/gl/kvn_gl_call_recorder.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/xml/kvn_xml_widget_values.h"
#include "kvn_widget_test_support.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_locale.h"
#include "widgets/kvn_screen_rects.h"

using kvn_test::probe_widget;
using kvn_test::runtime_error_text;

namespace {

// The XML value helpers store any widget's value and label.
static_assert(kvn_value_widget<kvn_widget> && kvn_labelled_widget<kvn_widget>);

class WidgetBase : public kvn_test::registry_test {};

TEST_F(WidgetBase, FreshWidgetDefaults) {
    probe_widget w;
    EXPECT_TRUE(w.get_bbox().equals(kvn_rect(0, 0, 1, 1)));
    EXPECT_FLOAT_EQ(w.get_width(), 1.0f);
    EXPECT_EQ(w.get_value(), 0.0f);
    EXPECT_EQ(w.get_default_value(), 0.0f);
    EXPECT_EQ(w.get_range(), (std::pair<double, double>{0.0, 1.0}));
    EXPECT_EQ(w.get_target_index(), kvn_widget::no_index);
    EXPECT_FALSE(w.get_target());
    EXPECT_FALSE(w.get_parent());
    EXPECT_FALSE(w.is_active());
    EXPECT_FALSE(w.is_resizable());
    EXPECT_FALSE(w.is_edge_dragging());
    EXPECT_FALSE(w.has_address());
    EXPECT_FALSE(w.has_value_fade());
    EXPECT_TRUE(w.get_name().empty());
    EXPECT_TRUE(w.get_screen_rect().equals(kvn_rect()));
    EXPECT_TRUE(w.get_child_names().empty());
    EXPECT_FALSE(w.draw_imgui());
    // The point lies outside the unit box, so the base class accepts any such hit without
    // comparing it with its rectangle.
    EXPECT_TRUE(w.hit_test(-5, 5));
    EXPECT_FALSE(w.dropped_on(w.self(), 0));
    // A new widget isn't part of the per-frame update; storing a route or a condition is what puts
    // it there.
    EXPECT_FALSE(registry->is_updating_widget(w.self()));
}

// Two widget-derived bases over one virtual widget part.
struct clickable : virtual kvn_widget {
    int get_type_id() const override { return kvn_widget_kind::button; }
};
struct labelled : virtual kvn_widget {
    int get_type_id() const override { return kvn_widget_kind::button; }
};
struct labelled_button : clickable, labelled {
    // Both bases override this function of the shared virtual base, so the class needs an override
    // of its own; without one there would be no unique final overrider and it would not compile.
    int get_type_id() const override { return kvn_widget_kind::button; }
};

TEST_F(WidgetBase, VirtualBasesShareOneWidgetPart) {
    auto button = std::make_unique<labelled_button>();
    // The virtual base is constructed once for the complete object, so the button registers once
    // although two of its bases are widgets.
    EXPECT_EQ(registry->widget_count(), 1u);
    kvn_wptr<labelled_button> as_button(button.get());
    kvn_wptr<clickable> as_clickable = as_button;
    // The pointer is converted step by step up to the virtual base. All three share one owner
    // record, which is why the weak count below is 3 and all of them turn empty together when the
    // button goes.
    kvn_wptr<kvn_widget> as_widget = as_clickable;
    EXPECT_EQ(as_widget.owner_record(), as_button.owner_record());
    EXPECT_EQ(as_widget.target(), static_cast<kvn_widget*>(button.get()));
    EXPECT_EQ(button->weak_count(), 3u);
    button.reset();
    EXPECT_FALSE(as_button);
    EXPECT_FALSE(as_clickable);
    EXPECT_FALSE(as_widget);
    EXPECT_EQ(registry->widget_count(), 0u);
}

TEST_F(WidgetBase, DisplayNameAndAddressOrId) {
    std::vector<std::unique_ptr<probe_widget>> widgets;
    // Ids count up from 0 in the fixture's registry, so the eighth widget has id 7. As a name it
    // reads "7"; in place of an address it is padded to six digits, "000007".
    for (int i = 0; i < 8; ++i) widgets.push_back(std::make_unique<probe_widget>());
    probe_widget& seventh = *widgets[7];
    ASSERT_EQ(seventh.get_id(), 7u);
    EXPECT_EQ(seventh.get_display_name(), "7");
    EXPECT_EQ(seventh.get_address_or_id(), "000007");
    seventh.set_address("/kvn/editor");
    EXPECT_EQ(seventh.get_address_or_id(), "/kvn/editor");
    EXPECT_EQ(seventh.get_address(), "/kvn/editor");
}

TEST_F(WidgetBase, ChildrenAreFoundByNameUpToTheFirstColonInAnyLetterCase) {
    probe_widget parent(kvn_widget_kind::panel);
    const int slider = kvn_widget_kind::slider;
    probe_widget exact(slider), first_tagged(slider), second_tagged(slider), other(slider);
    auto passing = std::make_unique<probe_widget>(slider);
    // Only the part before the colon becomes the name, so this child and the next are both called
    // "speed", and a lookup finds the one added first.
    parent.add_child("speed:left", &first_tagged);
    parent.add_child("speed:right", &second_tagged);
    parent.add_child("gone", passing.get());
    parent.add_child("speedometer", &other);
    parent.add_child("pos", &exact);
    passing.reset();  // leaves an empty entry behind

    EXPECT_EQ(first_tagged.get_parent().target(), &parent);
    const struct {
        const char* asked;
        const kvn_widget* found;
    } rows[] = {{"speed", &first_tagged}, {"pos", &exact},          {"speedometer", &other},
                {"speed:left", nullptr},  {"Speed", &first_tagged}, {"POS", &exact},
                {"SpeedoMeter", &other},  {"gone", nullptr},        {"", nullptr}};
    // The asked name is not cut at a colon, so "speed:left" finds nothing. The whole name has to
    // match: "speed" doesn't find "speedometer". The emptied entry and the empty name give an
    // empty pointer.
    for (const auto& r : rows) EXPECT_EQ(parent.get_child(r.asked).target(), r.found) << r.asked;
    // Names come in the order of adding, duplicates are kept and the entry of the destroyed child
    // is left out.
    EXPECT_EQ(parent.get_child_names(), (std::vector<wxString>{"speed", "speed", "speedometer", "pos"}));
}

TEST_F(WidgetBase, AddChildNeedsStrongOwners) {
    // Destroys the registry itself, not just its contents. Widgets made afterwards have no owner
    // record from which add_child could take a pointer.
    registry.reset();  // from now on nothing is registered
    probe_widget orphan;
    EXPECT_EQ(runtime_error_text([&] { probe_widget().add_child("x", &orphan); }), "No strong pointer yet");
    // The name is set only after the pointers have been obtained, so a failed add_child leaves the
    // child as it was.
    EXPECT_TRUE(orphan.get_name().empty()) << "nothing changes when it fails";
}

TEST_F(WidgetBase, PasteNeedsAnotherCopiedWidgetOfTheSameKind) {
    probe_widget slider_a(2), slider_b(2), button(1);
    slider_a.setValue(0.75f);
    const struct {
        probe_widget* copied;
        probe_widget* pasted_on;
        bool pasted;
        float value_after;
    } rows[] = {
        {&slider_a, &slider_b, true, 0.75f},
        {&slider_a, &button, false, 0.0f},
        {&slider_a, &slider_a, false, 0.75f},
        {nullptr, &slider_b, false, 0.0f},
    };
    for (const auto& r : rows) {
        // The two widgets that get pasted on start at zero, while the copied slider keeps 0.75, so
        // a changed value can only come from the paste in this row.
        slider_b.setValue(0.0f);
        button.setValue(0.0f);
        registry->copied_widget = r.copied ? r.copied->self() : kvn_wptr<kvn_widget>();
        // can_paste and paste must agree in each row. Pasting is refused for another kind, for the
        // copied widget itself and when nothing is copied, and a refusal leaves the value alone.
        EXPECT_EQ(r.pasted_on->can_paste(), r.pasted);
        EXPECT_EQ(r.pasted_on->paste(), r.pasted);
        EXPECT_FLOAT_EQ(r.pasted_on->get_value(), r.value_after);
    }
    EXPECT_TRUE(button.copy());
    EXPECT_TRUE(button.cut());
}

TEST_F(WidgetBase, FileDropsGoToTheDelegate) {
    struct taking : probe_widget {
        std::set<wxString> got;
        bool drop_files(const std::set<wxString>& names) override {
            got = names;
            return true;
        }
    } delegate;
    probe_widget w;
    const std::set<wxString> names{"a.mov", "b.png"};
    // Without a delegate the base class takes no files and says so; with one it passes on the
    // names and the delegate's answer.
    EXPECT_FALSE(w.drop_files(names));
    w.set_delegate(delegate.self());
    EXPECT_TRUE(w.drop_files(names));
    EXPECT_EQ(delegate.got, names);
}

TEST_F(WidgetBase, LayoutRectIsClippedToTheMaximumAndCoversTheMinimum) {
    const kvn_rect minimum(0, 0, 2, 1);
    const kvn_rect maximum(-10, -10, 10, 10);
    // In the second row {-20, 3, 30, 4} is clipped to {-10, 3, 10, 4}, and uniting that with the
    // minimum {0, 0, 2, 1} lowers y1 to 0. In the first row nothing is clipped and the union moves
    // the corner from 1, 1 to 0, 0.
    const struct {
        kvn_rect given, expected;
    } rows[] = {
        {{1, 1, 4, 5}, {0, 0, 4, 5}},        // covers the minimum
        {{-20, 3, 30, 4}, {-10, 0, 10, 4}},  // clipped to the maximum, then united
        {{1, 1, 1, 5}, {7, 7, 8, 8}},        // zero width: unchanged
        {{1, 5, 4, 2}, {7, 7, 8, 8}},        // negative height: unchanged
    };
    for (const auto& r : rows) {
        probe_widget w;
        w.set_layout_margins(minimum, maximum);
        // This start differs from each expected result of the valid rows, so a rectangle that was
        // ignored can be recognised. It doesn't cover the minimum either, which shows that
        // set_bbox stores a rectangle without applying the margins.
        w.set_bbox({7, 7, 8, 8});
        w.set_layout_rect(r.given);
        EXPECT_TRUE(w.get_bbox().equals(r.expected))
            << w.get_bbox().x1 << "," << w.get_bbox().y1 << "," << w.get_bbox().x2 << "," << w.get_bbox().y2;
    }
}

TEST_F(WidgetBase, EdgeFlagBits) {
    probe_widget w;
    // Bit 1 stands for resizable and bit 7 for a running edge drag, and each is set and cleared
    // without touching the other. Bit 7 is the highest allowed; 8 throws for setting as well as
    // clearing.
    w.set_flag_bit(1);
    EXPECT_TRUE(w.is_resizable());
    EXPECT_FALSE(w.is_edge_dragging());
    w.set_flag_bit(7);
    EXPECT_TRUE(w.is_edge_dragging());
    w.clear_flag_bit(7);
    w.clear_flag_bit(1);
    EXPECT_FALSE(w.is_resizable());
    EXPECT_FALSE(w.is_edge_dragging());
    EXPECT_THROW(w.set_flag_bit(8), std::out_of_range);
    EXPECT_THROW(w.clear_flag_bit(8), std::out_of_range);
}

// The default draw against the GL state layer's shadow copies, with the GL
// calls recorded and swallowed (no context needed).
class WidgetDraw : public WidgetBase {
protected:
    void SetUp() override {
        WidgetBase::SetUp();
        // The shadow outlives a single test, so it is replaced by a fresh one; otherwise state
        // left by an earlier test would carry over.
        gl_shadow() = kvn_gl_shadow{};
        set_viewport_int(0, 0, 200, 100);
        matrix_mode_projection();
        // The projection has the size of the viewport, 200 by 100, so one layout unit is one pixel
        // and expected rectangles can be read straight from the widget's box. The modelview matrix
        // is selected last because the tests move widgets with it.
        set_ortho(0, 200, 0, 100, -1, 1);
        matrix_mode_modelview();
        load_identity_matrix();
        reset_screen_rects();
        // Drops the calls made by this set-up, so the tests count only those of their own drawing.
        gl.clear();
    }
    void TearDown() override {
        reset_screen_rects();
        WidgetBase::TearDown();
    }

    // As a member it is constructed before SetUp runs, which already makes GL calls that have no
    // context to go to.
    kvn_test::gl_call_recorder gl{false};
};

TEST_F(WidgetDraw, RecordsTheProjectedRectangleAndFillsInTheCurrentColour) {
    probe_widget w;
    w.set_bbox({10, 20, 50, 40});
    translate_matrix(5, 5, 0);
    set_color({1, 0, 0, 1});
    gl.clear();
    // The qualified name calls the base class's draw directly, whatever a derived class may
    // override.
    w.kvn_widget::draw();

    // The box {10, 20, 50, 40} is moved by 5 in x and y. The widget's own rectangle and the shared
    // list of screen rectangles must both hold the result.
    EXPECT_TRUE(w.get_screen_rect().equals(kvn_rect(15, 25, 55, 45)));
    ASSERT_EQ(screen_rects().size(), 1u);
    EXPECT_TRUE(screen_rects()[0].rect.equals(kvn_rect(15, 25, 55, 45)));
    EXPECT_EQ(screen_rects()[0].id, w.get_id());
    // Layout depth 0 lies midway between the near and far values -1 and 1, which is 0.5 in the
    // window's depth range.
    EXPECT_NEAR(screen_rects()[0].depth, 0.5, 1e-9);
    EXPECT_EQ(gl.count("DrawArrays", GL_TRIANGLE_FAN), 1);
    EXPECT_EQ(projection_snapshot().viewport, (std::array<int, 4>{0, 0, 200, 100}));
}

TEST_F(WidgetDraw, TransparentBlackRecordsButFillsNothing) {
    probe_widget w;
    set_color({0, 0, 0, 0});
    w.kvn_widget::draw();
    // The rectangle is recorded even when nothing is filled, so an invisible widget still has its
    // place on the screen.
    EXPECT_EQ(screen_rects().size(), 1u);
    EXPECT_EQ(gl.count("DrawArrays"), 0);
    // A tiny alpha is enough to fill. The count below is the total of both draws, so it also shows
    // again that the first one filled nothing.
    set_color({0, 0, 0, 1e-3f});  // not transparent black
    w.kvn_widget::draw();
    EXPECT_EQ(gl.count("DrawArrays"), 1);
}

TEST_F(WidgetDraw, ScissorNarrowsTheRecordedRectangleOnly) {
    probe_widget w;
    w.set_bbox({0, 0, 100, 100});
    // Given as corner and size, so it reaches from 20, 30 to 60, 230. Cut with the widget's 100 by
    // 100 box this leaves {20, 30, 60, 100} in the shared list, while the widget keeps its full
    // rectangle.
    set_scissor_rect(20, 30, 40, 200);
    enable_scissor_test();
    w.kvn_widget::draw();
    EXPECT_TRUE(w.get_screen_rect().equals(kvn_rect(0, 0, 100, 100)));
    EXPECT_TRUE(screen_rects()[0].rect.equals(kvn_rect(20, 30, 60, 100)));

    gl.clear();
    // Replaces the scissor with the widget's whole rectangle, which makes it wider than before:
    // 100 instead of 40.
    w.apply_scissor();
    EXPECT_EQ(gl.count("Scissor"), 1);
    EXPECT_EQ(get_scissor_rect().width, 100.0f);
    // Puts the narrow scissor back, since apply_scissor_clipped intersects with the current one
    // and would otherwise have nothing to cut.
    set_scissor_rect(20, 30, 40, 200);
    w.apply_scissor_clipped();
    EXPECT_TRUE(get_scissor_corners().equals(kvn_rect(20, 30, 60, 100)));
}

// Names are translated into the UI language except for the kinds whose
// labels translate themselves.
class WidgetNames : public WidgetBase {
protected:
    void SetUp() override {
        WidgetBase::SetUp();
        // Google Test runs TearDown even if this check fails. The catalogue is then still empty,
        // and resetting an empty optional does nothing.
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        german_.emplace("kvn_widget_names", "de",
                        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                        "msgid \"Speed\"\nmsgstr \"Tempo\"\n");
    }
    void TearDown() override {
        german_.reset();
        WidgetBase::TearDown();
    }

    std::optional<kvn_test::scoped_catalog_translations> german_;
};

TEST_F(WidgetNames, TranslatedExceptForLabelledKinds) {
    const int other_kind = 11;
    const struct {
        int kind;
        const char* stored;
    } rows[] = {{kvn_widget_kind::panel, "Tempo"},      {other_kind, "Tempo"},
                {kvn_widget_kind::button, "Speed"},     {kvn_widget_kind::slider, "Speed"},
                {kvn_widget_kind::choice, "Speed"},     {kvn_widget_kind::combo, "Speed"},
                {kvn_widget_kind::io_receiver, "Speed"}};
    for (const auto& r : rows) {
        probe_widget w(r.kind);
        // The translation happens when the name is stored, so get_name already returns "Tempo" for
        // a panel. Labels follow the same rule by kind, which the second half of the loop checks.
        w.set_name("Speed");
        EXPECT_EQ(w.get_name(), r.stored) << "kind " << r.kind;
        w.set_label("Speed");
        EXPECT_EQ(w.get_label(), r.stored) << "kind " << r.kind;
    }
}

}  // namespace
