// Version comparison, first lines of a text and the case-insensitive name
// order used for sorting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <wx/arrstr.h>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/text/kvn_text_helpers.h"
#include "support/kvn_test_env.h"

namespace {

// Checks the text helpers through tables of inputs and expected results, and the name order by
// comparing pairs and sorting. A version comparison can also log an error, so each row records the
// log and resets the error session before the next. The ordering tests go further than single
// results: they require one fixed order for names that differ only in case, whatever order they
// start in.
TEST(CompareVersions, HigherVersionAndMalformedTexts) {
    reset_error_session();
    struct version_case {
        const char* a;
        const char* b;
        int result;
        bool reported;
    };
    // The result is -1 when the first version is higher, the reverse of the usual comparison sign.
    // A text without exactly three parts compares as equal and is reported, while "2.x.1" is not:
    // its middle pair is passed over and 1 against 2 decides.
    for (auto [a, b, result, reported] : {
             version_case{"2.1.0", "2.0.14", -1, false},
             version_case{"2.0.14", "2.1.0", 1, false},
             version_case{"2.0.14", "2.0.14", 0, false},
             version_case{"10.0.0", "9.9.9", -1, false},  // numbers, not texts
             version_case{"2.x.1", "2.0.2", 1, false},    // the middle pair is skipped
             version_case{"2.0", "2.0.14", 0, true},
             version_case{"2.0.14", "2.0.14.1", 0, true},
         }) {
        kvn_test::log_recorder log;
        EXPECT_EQ(compare_versions(a, b), result) << a << " vs " << b;
        const auto errors = log.texts(wxLOG_Error);
        if (reported) {
            EXPECT_EQ(errors, std::vector<std::string>{"Error:Ill formatted tokens"}) << a << " vs " << b;
        } else {
            EXPECT_TRUE(errors.empty()) << a << " vs " << b;
        }
        reset_error_session();  // keep the repeat guard out of the way
    }
}

// The break at the cut is dropped, so "a\n" with count 1 gives "a". A count beyond the number of
// lines returns the whole text, and 0 acts like 1.
TEST(FirstLines, CutsAtTheCountthLineBreak) {
    struct lines_case {
        const char* text;
        int count;
        const char* result;
    };
    for (auto [text, count, result] : {
             lines_case{"a\nb\nc", 2, "a\nb"},
             lines_case{"a\nb\nc", 3, "a\nb\nc"},
             lines_case{"a\nb\nc", 5, "a\nb\nc"},
             lines_case{"a\nb\nc", 1, "a"},
             lines_case{"a\nb\nc", 0, "a"},
             lines_case{"a\n", 1, "a"},
             lines_case{"abc", 1, "abc"},
             lines_case{"", 2, ""},
         }) {
        EXPECT_EQ(first_lines(text, count), result) << count;
    }
}

TEST(CompareNocase, IgnoresCaseFirst) {
    EXPECT_EQ(compare_nocase("Blur", "Blur"), 0);
    EXPECT_EQ(compare_nocase("apple", "Banana"), -1);
    EXPECT_EQ(compare_nocase("Banana", "apple"), 1);
    EXPECT_EQ(compare_nocase("blur", "Blur2"), -1);
}

// Names equal but for case are ordered at their first differing letter, upper case first: "Ab",
// "aB", "ab". Without this tie-break they would compare as 0 and their sorted order would depend
// on the input.
TEST(CompareNocase, NamesDifferingOnlyInCaseHaveOneOrder) {
    const std::vector<wxString> names{"A", "a", "Ab", "aB", "ab", "B", "b"};  // the expected order
    for (const wxString& a : names) {
        for (const wxString& b : names) {
            if (a == b) continue;
            EXPECT_EQ(compare_nocase(a, b), -compare_nocase(b, a)) << a << " vs " << b;
            EXPECT_NE(compare_nocase(a, b), 0) << a << " vs " << b;
        }
    }
    // Every starting order sorts to the same list.
    std::vector<wxString> permutation = names;
    // next_permutation visits every order only when it starts from the lowest one by the string's
    // own comparison, which differs from the order under test. Seven names give 5040 rounds.
    std::sort(permutation.begin(), permutation.end());
    const auto before = [](const wxString& a, const wxString& b) { return compare_nocase(a, b) < 0; };
    do {
        std::vector<wxString> sorted = permutation;
        std::sort(sorted.begin(), sorted.end(), before);
        ASSERT_EQ(sorted, names);
    } while (std::next_permutation(permutation.begin(), permutation.end()));

    wxArrayString array;
    // Filled backwards so that the sort has work to do; this also checks that the function fits
    // wxArrayString's comparison callback.
    for (auto it = names.rbegin(); it != names.rend(); ++it) array.Add(*it);
    array.Sort(compare_nocase);
    EXPECT_EQ(std::vector<wxString>(array.begin(), array.end()), names);
}

}  // namespace
