// The projector layout page's rules: the linear start, clicks, double
// clicks and the checks of Finish with their messages.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "keystone/domeprojection/kvn_domeprojection_layout.h"

namespace {

// The grid has as many rows and columns as there are projectors. An empty cell becomes ".." and
// every cell is followed by a space, so the expected strings end in one.
std::vector<std::string> dome_layout_rows(const kvn_domeprojection_layout& layout) {
    std::vector<std::string> rows;
    for (int row = 0; row < layout.projector_count(); ++row) {
        std::string line;
        for (int column = 0; column < layout.projector_count(); ++column) {
            const wxString text = layout.cell(row, column);
            line += (text.empty() ? std::string("..") : text.utf8_string()) + " ";
        }
        rows.push_back(line);
    }
    return rows;
}

TEST(DomeprojectionLayout, StartsLinearAndFinishingAcceptsIt) {
    kvn_domeprojection_layout layout;
    // Starting places all the projectors in the top row, which is already a layout that finish
    // accepts as 3 columns by 1 row.
    layout.start(3);
    EXPECT_EQ(dome_layout_rows(layout), (std::vector<std::string>{"01 02 03 ", ".. .. .. ", ".. .. .. "}));
    EXPECT_EQ(layout.placed(), 3);
    const auto result = layout.finish();
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(std::make_pair(result.columns, result.rows), std::make_pair(3, 1));
}

TEST(DomeprojectionLayout, ClicksNumberInOrderAndStartOver) {
    kvn_domeprojection_layout layout;
    layout.start(4);
    layout.click(0, 0);  // all placed: starts over
    layout.click(0, 1);
    // The first click discarded the linear start and took number 1, so this third one gets 3,
    // whatever row it is in.
    layout.click(1, 0);
    EXPECT_EQ(dome_layout_rows(layout)[0], "01 02 .. .. ");
    EXPECT_EQ(dome_layout_rows(layout)[1], "03 .. .. .. ");
    layout.click(0, 1);  // a numbered cell: starts over there
    EXPECT_EQ(layout.placed(), 1);
    EXPECT_EQ(dome_layout_rows(layout)[0], ".. 01 .. .. ");
    // A double click only empties the grid and numbers nothing, unlike a click that starts over.
    layout.double_click();
    EXPECT_EQ(layout.placed(), 0);
    EXPECT_EQ(dome_layout_rows(layout)[0], ".. .. .. .. ");
    layout.click(9, 9);
    EXPECT_EQ(layout.placed(), 0) << "outside the grid nothing happens";
}

TEST(DomeprojectionLayout, FinishChecksInOrder) {
    struct finish_case {
        const char* name;
        std::vector<std::pair<int, int>> clicks;  // after a double click
        wxString message;
        wxString caption;
        int columns, rows;
    };
    // The failing cases follow the order of the checks. The second has the right count, so the
    // corner is what stops it. In the third, cell (1, 2) has nothing at (1, 1); in the fourth, (1,
    // 1) has nothing above it at (0, 1).
    const std::vector<finish_case> cases{
        {"too few", {{0, 0}, {0, 1}, {0, 2}}, "Projector count must be: 4", "Projectors missing", 0, 0},
        {"not at top left",
         {{0, 1}, {0, 2}, {1, 1}, {1, 2}},
         "Projector count must start at top left field ",
         "Projectors missarangement",
         0,
         0},
        {"a gap to the left",
         {{0, 0}, {0, 1}, {1, 0}, {1, 2}},
         "Projector layout has gaps",
         "Projector layout gaps",
         0,
         0},
        {"no upper neighbour",
         {{0, 0}, {1, 0}, {1, 1}, {2, 0}},
         "Projector layout has gaps",
         "Projector layout gaps",
         0,
         0},
        {"2 x 2", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, "", "", 2, 2},
        {"rows shorter downwards", {{0, 0}, {0, 1}, {0, 2}, {1, 0}}, "", "", 3, 1},
    };
    for (const finish_case& c : cases) {
        kvn_domeprojection_layout layout;
        layout.start(4);
        // start leaves all four projectors placed in a row, so the grid is emptied before the
        // case's own clicks.
        layout.double_click();
        for (const auto& [row, column] : c.clicks) layout.click(row, column);
        const auto result = layout.finish();
        // An empty expected message marks a case that has to be accepted.
        EXPECT_EQ(result.accepted, c.message.empty()) << c.name;
        EXPECT_EQ(result.message, c.message) << c.name;
        EXPECT_EQ(result.caption, c.caption) << c.name;
        if (result.accepted) {
            EXPECT_EQ(std::make_pair(result.columns, result.rows), std::make_pair(c.columns, c.rows)) << c.name;
        }
    }
}

TEST(DomeprojectionLayout, StartingAgainMatchesTheNewCount) {
    kvn_domeprojection_layout layout;
    layout.start(3);
    // The second start drops the larger grid completely, so no third row, column or number is left
    // over.
    layout.start(2);
    EXPECT_EQ(dome_layout_rows(layout), (std::vector<std::string>{"01 02 ", ".. .. "}));
    // A negative count is taken as zero, and asking such an empty grid for a cell gives an empty
    // text.
    layout.start(-1);
    EXPECT_EQ(layout.projector_count(), 0);
    EXPECT_EQ(layout.cell(0, 0), "");
}

}  // namespace
