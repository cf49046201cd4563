// The editor's grid with soft-edge strips and black levels: the strips the
// factory is asked for (rectangles, texture rectangles, direction), the
// widened texture ranges of the cells, the names and the list order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone_element_factory.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone2_editor_fixture.h"

namespace {

using grid_rect4 = t_kvn_keystone2element_base::rect4;

// The fixture swaps the factory's two strip kinds for recording ones, so a test runs create_grid,
// finds an element by its name and reads in requests what the grid asked for when that element was
// made.
class keystone_grid_strips_test : public kvn_test::keystone2_editor_test {
protected:
    void SetUp() override {
        keystone2_editor_test::SetUp();
        // The registrations below go through keystone, so nothing can be set up when the base
        // fixture left it null.
        if (!keystone) return;
        register_part(kvn_grid_part::softedge, kvn_keystone2element::type_softedge);
        register_part(kvn_grid_part::blacklevel, kvn_keystone2element::type_blacklevel);
    }

    // Strips made as plain elements of the strip's type, remembering what
    // the grid asked for.
    void register_part(kvn_grid_part part, std::int32_t type) {
        // The callback holds this fixture's pointer and writes into requests, so it may run only
        // while the fixture is alive.
        keystone->element_factory().register_grid_part(
            part,
            [this, type](kvn_keystone2element_registry& registry, kvn_keystone_editor_link& editor,
                         const kvn_grid_part_request& request) -> kvn_keystone2element& {
                kvn_keystone2element& made = registry.create<kvn_keystone2element>(
                    editor, request.output, request.texture, request.pivots_per_side, request.precision, type);
                // Keyed by the element's address. Requests of earlier grids stay in the map, so
                // look them up through named(), which walks the current list only.
                requests[&made] = request;
                return made;
            });
    }

    // The first match wins. A missing name throws, which fails the test at once, since there is no
    // element to return a reference to.
    const kvn_keystone2element& named(const std::string& name) const {
        for (const kvn_wptr<kvn_keystone2element>& entry : keystone->elements()) {
            if (entry.target()->keystone_element_name == name) return *entry.target();
        }
        throw std::runtime_error("no element " + name);
    }
    // Rectangles run x1, y1, x2, y2, or u1, v1, u2, v2 for textures. The tolerance takes up float
    // rounding in thirds and in 0.45 / 0.55.
    static void expect_rect(const grid_rect4& got, const grid_rect4& want, const std::string& what) {
        for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 1e-5) << what << " [" << k << "]";
    }
    // The texture u or v range of a main element.
    std::pair<float, float> u_range(const std::string& name) const {
        return {named(name).texture_rect[0], named(name).texture_rect[2]};
    }

    std::map<const kvn_keystone2element*, kvn_grid_part_request> requests;
};

TEST_F(keystone_grid_strips_test, TwoByOneWithOverlapTenMakesRightAndLeftStripsAndBlackLevels) {
    // The overlap is a percentage of the cell and has to be set before create_grid. Each cell is
    // 0.5 wide, so 10 adds 0.05 at the inner edge: 0..0.55 and 0.45..1.
    keystone->grid_overlap = 10;
    keystone->create_grid(2, 1, true, true);
    EXPECT_EQ(element_names(), (std::vector<std::string>{"Black Level 1", "Black Level 2", "Element 1", "Element 2",
                                                         "Softedge 1 Right", "Softedge 2 Left"}))
        << "black levels underneath, soft edges on top, each run in creation order";
    EXPECT_NEAR(u_range("Element 1").first, 0.0f, 1e-6);
    EXPECT_NEAR(u_range("Element 1").second, 0.55f, 1e-6);
    EXPECT_NEAR(u_range("Element 2").first, 0.45f, 1e-6);
    EXPECT_NEAR(u_range("Element 2").second, 1.0f, 1e-6);

    const kvn_keystone2element& right = named("Softedge 1 Right");
    const kvn_grid_part_request& strip = requests.at(&right);
    // The texture both cells show, 0.45..0.55, lies on the left cell's
    // output from 0.45 / 0.55 of its width: x 0.409..0.5 once moved to the
    // centre 0.25.
    const float inner = (0.45f / 0.55f - 0.5f) / 2.0f;
    // Strip rectangles are relative to the cell's centre: 0.25 is half the cell's width, and inner
    // is about 0.159, which at centre 0.25 gives 0.409.
    expect_rect(strip.output, {inner, -0.5f, 0.25f, 0.5f}, "right strip");
    expect_rect(strip.texture, {0.0f, 0.0f, 1.0f, 1.0f}, "right strip texture");
    EXPECT_FALSE(strip.vertical);
    EXPECT_EQ(strip.pivots_per_side, 2);
    EXPECT_EQ(strip.precision, 16);
    EXPECT_NEAR(right.get_element_position().first, 0.25, 1e-9);
    EXPECT_NEAR(right.get_element_position().second, 0.5, 1e-9);
    const kvn_grid_part_request& left = requests.at(&named("Softedge 2 Left"));
    expect_rect(left.output, {-0.25f, -0.5f, -inner, 0.5f}, "left strip: the same texture on the right cell");
    // The reversed u puts 1 at x -0.25, the cell's outer edge, just as the right strip has u 1 at
    // x 0.25.
    expect_rect(left.texture, {1.0f, 0.0f, 0.0f, 1.0f}, "left strip texture");

    const kvn_grid_part_request& black = requests.at(&named("Black Level 1"));
    // The black level ends where the strip begins. Its width of about 0.409 and the strip's 0.091
    // add up to the cell's 0.5, with neither gap nor overlap.
    expect_rect(black.output, {-0.25f, -0.5f, inner, 0.5f}, "black level without the right strip");
    EXPECT_EQ(black.precision, 2);
    EXPECT_EQ(named("Black Level 1").get_type(), kvn_keystone2element::type_blacklevel);
}

TEST_F(keystone_grid_strips_test, TextureRangesWidenOnTheFirstSideThenOnTheWidenedSize) {
    // The ranges are listed as u1, u2, v1, v2, while a rect4 wants u1, v1, u2, v2. The check in
    // the loop reorders them.
    struct range_case {
        std::int32_t columns, rows, overlap;
        const char* element;
        float u1, u2, v1, v2;
    };
    const float third = 1.0f / 3.0f;
    const std::vector<range_case> cases{
        // Middle of three: 0.1 cell widths on the left, 0.11 on the right.
        {3, 1, 10, "Element 2", third - 0.1f * third, 2 * third + 0.11f * third, 0.0f, 1.0f},
        // Overlap 0: strips of no width, ranges as without soft edges.
        {3, 1, 0, "Element 2", third, 2 * third, 0.0f, 1.0f},
        // 2 x 2: cell 2 is the lower left one, widened right and up.
        {2, 2, 10, "Element 2", 0.0f, 0.55f, 0.0f, 0.55f},
    };
    for (const range_case& c : cases) {
        keystone->grid_overlap = c.overlap;
        // Each call replaces the previous grid, so "Element 2" names a single cell in every round.
        // In the first case it shows u 0.3 to about 0.7033: the right side adds a tenth of the
        // already widened 1.1 thirds.
        keystone->create_grid(c.columns, c.rows, true, false);
        const std::string what =
            std::to_string(c.columns) + "x" + std::to_string(c.rows) + " overlap " + std::to_string(c.overlap);
        expect_rect(named(c.element).texture_rect, {c.u1, c.v1, c.u2, c.v2}, what);
    }
    keystone->grid_overlap = 0;
    keystone->create_grid(2, 1, true, false);
    // The strip is still made at overlap 0, otherwise named() would throw. Its inner edge is (0.5
    // / 0.5 - 0.5) / 2 = 0.25, the same as its outer edge.
    const grid_rect4& strip = requests.at(&named("Softedge 1 Right")).output;
    EXPECT_NEAR(strip[2] - strip[0], 0.0f, 1e-6) << "overlap 0 makes strips of no width";
}

TEST_F(keystone_grid_strips_test, TwoByTwoNumbersColumnByColumnFromTheTopWithVerticalStripsUpAndDown) {
    keystone->grid_overlap = 10;
    // Without soft edges the overlap of 10 has no effect, so the cells meet at exactly 0.5.
    keystone->create_grid(2, 2, false, false);
    const std::vector<std::pair<std::string, grid_rect4>> want{{"Element 1", {0.0f, 0.5f, 0.5f, 1.0f}},
                                                               {"Element 2", {0.0f, 0.0f, 0.5f, 0.5f}},
                                                               {"Element 3", {0.5f, 0.5f, 1.0f, 1.0f}},
                                                               {"Element 4", {0.5f, 0.0f, 1.0f, 0.5f}}};
    ASSERT_EQ(element_names(), (std::vector<std::string>{"Element 1", "Element 2", "Element 3", "Element 4"}));
    for (const auto& [name, texture] : want) expect_rect(named(name).texture_rect, texture, name);

    keystone->create_grid(2, 2, true, false);
    // Cell 1 is the upper left one, so its vertical neighbour lies below it. The strip's v is
    // reversed as u is for a left strip.
    const kvn_grid_part_request& bottom = requests.at(&named("Softedge 1 Bottom"));
    EXPECT_TRUE(bottom.vertical);
    expect_rect(bottom.texture, {0.0f, 1.0f, 1.0f, 0.0f}, "bottom strip texture");
    EXPECT_TRUE(requests.at(&named("Softedge 2 Top")).vertical);
    // Every cell of a 2 x 2 grid has one horizontal and one vertical neighbour, which gives 4 * 2
    // = 8 strips besides the 4 cells.
    EXPECT_EQ(keystone->elements().size(), 4u + 8u) << "two strips for each cell of a 2 x 2 grid";
}

TEST_F(keystone_grid_strips_test, OneCellCoversTheSquareInElementMode) {
    // Soft edges are requested, yet a side is widened only towards a neighbour, so the texture
    // range stays 0..1 both ways.
    keystone->create_grid(1, 1, true, false);
    ASSERT_EQ(element_names(), std::vector<std::string>{"Element 1"}) << "a lone cell has no neighbour: no strip";
    const kvn_keystone2element& only = named("Element 1");
    expect_rect(only.texture_rect, {0.0f, 0.0f, 1.0f, 1.0f}, "texture");
    EXPECT_EQ(only.get_construction_mode(), kvn_keystone_edit_mode::element);
}

using keystone_grid_without_strips_test = kvn_test::keystone2_editor_test;

TEST_F(keystone_grid_without_strips_test, AFactoryWithoutStripKindsMakesTheCellsAlone) {
    // A null maker takes the place of the factory's own, and create_grid then leaves that kind out
    // instead of failing.
    keystone->element_factory().register_grid_part(kvn_grid_part::softedge, nullptr);
    keystone->element_factory().register_grid_part(kvn_grid_part::blacklevel, nullptr);
    keystone->create_grid(2, 1, true, true);
    EXPECT_EQ(element_names(), (std::vector<std::string>{"Element 1", "Element 2"}));
    // The overlap is not set in this test, so 0.55 relies on it starting out at 10: 0.5 + 0.1 *
    // 0.5.
    EXPECT_NEAR(keystone->elements()[0].target()->texture_rect[2], 0.55f, 1e-6)
        << "the texture range widens for the strips even while none is made";
}

TEST_F(keystone_grid_without_strips_test, ASideOutsideOneToEightIsTakenToTheNearestEnd) {
    // 0 columns become 1 and 40 rows become 8, so the grid has 1 * 8 cells.
    keystone->create_grid(0, 40, false, false);
    EXPECT_EQ(keystone->elements().size(), 8u);
}

TEST_F(keystone_grid_without_strips_test, TheFactorysOwnStripsJoinTheGridWithTheirKinds) {
    keystone->grid_overlap = 10;
    keystone->create_grid(2, 1, true, true);
    // The assertion also guards the loop below, which indexes the list by position and needs all
    // six entries.
    ASSERT_EQ(element_names(), (std::vector<std::string>{"Black Level 1", "Black Level 2", "Element 1", "Element 2",
                                                         "Softedge 1 Right", "Softedge 2 Left"}));
    // In list order: 3 for black levels, 0 for main elements, 2 for soft edges. The numbers are
    // spelled out, so a change to the type constants fails here.
    const std::vector<std::int32_t> types{3, 3, 0, 0, 2, 2};
    for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(keystone->elements()[i].target()->get_type(), types[i]);
}

}  // namespace
