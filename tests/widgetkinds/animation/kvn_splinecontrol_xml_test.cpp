// The curve's "SplineCurve" element, its loading rules and the curve files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <tinyxml.h>

#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "kvn_splinecontrol_fixture.h"
#include "support/kvn_test_env.h"
#include "support/kvn_xml_mutations.h"

namespace kvn_test {
namespace {

// The check hands the file to the external xmllint through the shell, where exit status 0 means
// well-formed XML. A machine without xmllint gives a non-zero status too, so the check is false
// there as well. The path stands in single quotes, so it must not contain one itself.
bool spline_xml_lint(const std::filesystem::path& file) {
    const std::string command = "xmllint --noout '" + file.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// The wrapper element is needed because load_xml takes the parent and looks for the "SplineCurve"
// child below it. The root is returned as a copy, since the document that owns it dies with this
// function. The inner text must leave a root element after parsing, or the dereference has nothing
// to copy.
TiXmlElement spline_parent(const std::string& inner) {
    TiXmlDocument document;
    document.Parse(("<Owner>" + inner + "</Owner>").c_str());
    return *document.RootElement();
}

class spline_xml_test : public spline_test {};

TEST_F(spline_xml_test, round_trip_gives_the_same_curve_as_its_reset_state) {
    open_spline& source = make({{0.0, 0.1}, {0.3, 0.6}, {1.0, 0.2}}, kvn_splinecontrol::akima);
    TiXmlElement parent("Owner");
    source.store_xml(&parent);
    const TiXmlElement* element = parent.FirstChildElement("SplineCurve");
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->Attribute("Curvetype"), "0");

    auto copy = std::make_unique<open_spline>();
    // Counted before the load, so that the check below can show that a load adds exactly one undo
    // state.
    const std::size_t states = copy->undo_state_count();
    copy->load_xml(&parent, 0);
    EXPECT_EQ(copy->get_curve_type(), kvn_splinecontrol::akima);
    EXPECT_EQ(copy->pivot_points(), source.pivot_points());
    EXPECT_EQ(copy->get_reset_state().points, source.pivot_points());
    EXPECT_EQ(copy->undo_state_count(), states + 1);
    copy.reset();
}

TEST_F(spline_xml_test, old_and_odd_elements) {
    open_spline& c = make_default();
    // The element below has no Curvetype attribute. A type set beforehand shows that such a load
    // leaves the type as it was.
    c.set_curve_type(kvn_splinecontrol::bezier);
    {
        log_recorder log;
        // Three children, of which the middle one is not called Pivot and the last has a y that is
        // not a number.
        const TiXmlElement old = spline_parent(
            "<SplineCurve><Pivot transX=\"0\" transY=\"0.5\"/><Other transX=\"0.4\" transY=\"0.1\"/>"
            "<Pivot transX=\"1\" transY=\"nan\"/></SplineCurve>");
        c.load_xml(&old, 0);
        // The report may come as an info or as a plain message, so both levels are searched. The
        // rfind call with position 0 matches only texts that begin with the code.
        int v003 = 0;
        for (const std::string& text : log.texts(wxLOG_Info))
            if (text.rfind("V003:", 0) == 0) ++v003;
        for (const std::string& text : log.texts(wxLOG_Message))
            if (text.rfind("V003:", 0) == 0) ++v003;
        EXPECT_EQ(v003, 1);
    }
    EXPECT_EQ(c.get_curve_type(), kvn_splinecontrol::bezier);
    ASSERT_EQ(c.get_pivots().size(), 3u);  // the foreign sibling is a pivot
    EXPECT_FLOAT_EQ(c.get_pivots()[1]->get_x(), 0.4f);
    EXPECT_TRUE(std::isfinite(c.get_pivots()[2]->get_y()));

    const TiXmlElement empty = spline_parent("<SplineCurve Curvetype=\"3\"/>");
    // An element without pivots is a valid load that empties the curve. Evaluating it must then
    // give 0 and must not depend on a first or last pivot.
    c.load_xml(&empty, 0);
    EXPECT_TRUE(c.get_pivots().empty());
    EXPECT_FLOAT_EQ(c.evaluate_y(0.5), 0.0f);

    const TiXmlElement none = spline_parent("<Other/>");
    // With no "SplineCurve" child at all the type ends as linear, unlike the missing attribute
    // above, which kept bezier.
    c.load_xml(&none, 0);
    EXPECT_EQ(c.get_curve_type(), kvn_splinecontrol::linear);
}

TEST_F(spline_xml_test, a_failing_load_keeps_the_curve) {
    open_spline& c = make({{0.0, 0.1}, {0.5, 0.9}, {1.0, 0.3}});
    const auto before = c.pivot_points();
    const TiXmlElement parent = spline_parent(
        "<SplineCurve Curvetype=\"1\"><Pivot transX=\"0\" transY=\"0\"/><Pivot transX=\"1\" transY=\"1\"/>"
        "</SplineCurve>");
    // The element brings two pivots, so a failure armed with 1 strikes while the load is still
    // making them. It is set back to -1 before the curve is examined.
    c.pivots_until_failure = 1;
    {
        log_recorder log;
        c.load_xml(&parent, 0);
        EXPECT_FALSE(log.texts(wxLOG_Error).empty());
    }
    c.pivots_until_failure = -1;
    // Deferred removals are carried out before the comparison, so that the checks see the curve as
    // the failed load finally leaves it.
    registry->flush_top_layer_removals();
    EXPECT_EQ(c.pivot_points(), before);
    EXPECT_EQ(c.get_curve_type(), kvn_splinecontrol::linear);
    // The point 0.5 is a pivot of the old curve with height 0.9, so this shows that evaluation
    // still follows the old curve and not just that the pivot list is intact.
    EXPECT_NEAR(c.evaluate_y(0.5), 0.9f, 1e-6f);
}

TEST_F(spline_xml_test, untrusted_files_bring_at_most_1024_pivots) {
    std::string inner = "<SplineCurveExport><SplineCurve Curvetype=\"3\">";
    // The positions rise from 0 to 1099 / 1100, about 0.999, and stay distinct in the six decimals
    // that to_string writes. Surplus pivots are therefore cut by the limit and not as duplicates.
    for (int k = 0; k < 1100; ++k) inner += "<Pivot transX=\"" + std::to_string(k / 1100.0) + "\" transY=\"0.5\"/>";
    inner += "</SplineCurve></SplineCurveExport>";
    const std::filesystem::path file = home.root() / "big.kvncurve";
    write_file(file, inner);
    open_spline& c = make_default();
    // Too many pivots do not refuse the file: the import succeeds and stops at the limit.
    EXPECT_TRUE(c.import_curve_from(wxString::FromUTF8(file.string())));
    EXPECT_EQ(c.get_pivots().size(), kvn_splinecontrol::pivot_limit);
}

TEST_F(spline_xml_test, export_asks_before_replacing_and_writes_a_plain_document) {
    open_spline& c = make({{0.0, 0.25}, {1.0, 0.75}}, kvn_splinecontrol::flat);
    const std::filesystem::path file = home.root() / "shape.kvncurve";
    fake_modal_dialogs dialogs;
    dialogs.choose(wxString::FromUTF8(file.string()));
    EXPECT_TRUE(c.export_curve(dialogs));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].wildcard, wxString("*.kvncurve"));
    // The file does not exist yet, so no question may be asked.
    EXPECT_TRUE(dialogs.boxes().empty());
    const std::string written = read_file(file);
    // The root element has to be the very first text, with no XML declaration in front of it.
    EXPECT_EQ(written.rfind("<SplineCurveExport>", 0), 0u) << written;
    EXPECT_TRUE(spline_xml_lint(file));

    // An existing file: No keeps it, Yes replaces it.
    write_file(file, "keep me");
    dialogs.choose(wxString::FromUTF8(file.string()));
    dialogs.answer_box(wxID_NO);
    EXPECT_FALSE(c.export_curve(dialogs));
    EXPECT_EQ(read_file(file), "keep me");
    // The boxes add up over the whole test, and the first export raised none, so this one is the
    // question just answered.
    EXPECT_EQ(dialogs.boxes().size(), 1u);
    dialogs.choose(wxString::FromUTF8(file.string()));
    dialogs.answer_box(wxID_YES);
    EXPECT_TRUE(c.export_curve(dialogs));
    EXPECT_EQ(read_file(file), written);

    // A folder that does not exist: reported, false.
    log_recorder log;
    EXPECT_FALSE(c.export_curve_to(wxString::FromUTF8((home.root() / "no" / "such.kvncurve").string())));
    EXPECT_FALSE(log.texts(wxLOG_Error).empty());

    // Import brings the curve back.
    open_spline other({{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}});
    dialogs.choose(wxString::FromUTF8(file.string()));
    EXPECT_TRUE(other.import_curve(dialogs));
    // The other curve began with three pivots and the file holds two, so equality means
    // replacement, not merging. The values 0, 0.25, 0.75 and 1 are exact in binary, which lets the
    // comparison be exact.
    EXPECT_EQ(other.pivot_points(), c.pivot_points());
    EXPECT_EQ(other.get_curve_type(), kvn_splinecontrol::flat);
}

TEST_F(spline_xml_test, a_bad_import_is_reported_and_changes_nothing) {
    open_spline& c = make({{0.0, 0.1}, {0.5, 0.9}, {1.0, 0.3}});
    const auto before = c.pivot_points();
    const std::filesystem::path wrong = home.root() / "wrong.kvncurve";
    // This file is well-formed and even holds a "SplineCurve", but under another root, so only a
    // check of the root's name can refuse it.
    write_file(wrong, "<Other><SplineCurve Curvetype=\"1\"/></Other>");
    const std::filesystem::path broken = home.root() / "broken.kvncurve";
    write_file(broken, "<SplineCurveExport><SplineCurve");
    const std::filesystem::path deep = home.root() / "deep.kvncurve";
    write_file(deep, "<SplineCurveExport>" + nested_xml(100000) + "</SplineCurveExport>");
    for (const auto& file : {wrong, broken, deep, home.root() / "missing.kvncurve"}) {
        // A recorder for each file keeps the error of one file from satisfying the check for the
        // next.
        log_recorder log;
        EXPECT_FALSE(c.import_curve_from(wxString::FromUTF8(file.string()))) << file;
        EXPECT_FALSE(log.texts(wxLOG_Error).empty()) << file;
        EXPECT_EQ(c.pivot_points(), before);
        EXPECT_EQ(c.get_curve_type(), kvn_splinecontrol::linear);
    }
}

TEST_F(spline_xml_test, mutated_curve_files_are_read_or_refused_with_a_code_and_change_nothing) {
    open_spline& c = make({{0.0, 0.1}, {0.5, 0.9}, {1.0, 0.3}}, kvn_splinecontrol::flat);
    // This file serves twice: its text is the base of the mutations, and importing it restores the
    // curve after a mutation that could be read.
    const std::filesystem::path valid = home.root() / "valid.kvncurve";
    ASSERT_TRUE(c.export_curve_to(wxString::FromUTF8(valid.string())));
    const kvn_xml_mutations mutations(9, read_file(valid));
    const std::filesystem::path saved = home.root() / "saved.kvncurve";
    for (int n = 0; n < kvn_xml_mutations::case_count; ++n) {
        reset_error_session();
        ASSERT_TRUE(c.export_curve_to(wxString::FromUTF8(saved.string())));
        // The exported text stands for the curve's state here, so one string comparison covers
        // both the pivots and the type.
        const std::string before = read_file(saved);
        const std::filesystem::path file = home.root() / ("case_" + std::to_string(n) + ".kvncurve");
        write_file(file, mutations.text(n));
        log_recorder log;
        const bool read = c.import_curve_from(wxString::FromUTF8(file.string()));
        // Removed before any check can leave the test, so a failing case leaves no case file
        // behind.
        std::filesystem::remove(file);
        // A mutation may still be a readable curve. Which curve it gives is not fixed, only that
        // it evaluates to finite numbers; then the valid file is loaded again so that the next
        // case starts from the same curve.
        if (read) {
            for (const float x : {0.0f, 0.25f, 0.5f, 1.0f})
                ASSERT_TRUE(std::isfinite(c.evaluate_y(x))) << "case " << n << " at " << x;
            ASSERT_TRUE(c.import_curve_from(wxString::FromUTF8(valid.string())));
            registry->flush_top_layer_removals();
            continue;
        }
        const auto errors = log.texts(wxLOG_Error);
        ASSERT_FALSE(errors.empty()) << "case " << n;
        // Only the first error has to carry a code; further ones may be plain.
        ASSERT_TRUE(kvn_xml_mutations::coded(errors[0])) << "case " << n << ": " << errors[0];
        registry->flush_top_layer_removals();
        ASSERT_TRUE(c.export_curve_to(wxString::FromUTF8(saved.string())));
        ASSERT_EQ(read_file(saved), before) << "case " << n << ": the curve changed";
    }
}

}  // namespace
}  // namespace kvn_test
