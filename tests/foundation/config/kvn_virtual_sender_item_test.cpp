// One entry of the virtual sender list read as the master output and the
// media settings dialog read it: the address, each kind from its own field
// only, whether the entry is complete, and the stored form.
#include <gtest/gtest.h>

#include <string>

#include "foundation/config/kvn_virtual_sender_item.h"

namespace {

struct sender_item_case {
    const char* stored;
    const char* address;
    bool ndi;
    bool spout;
    bool complete;
    const char* written;
};

TEST(VirtualSenderItem, FieldsAreReadByPlaceAndWrittenWithThreeSemicolons) {
    const sender_item_case cases[] = {
        {"/kvn/render;ndi;spout;", "/kvn/render", true, true, true, "/kvn/render;ndi;spout;"},
        {"/kvn/track/1;ndi;;", "/kvn/track/1", true, false, true, "/kvn/track/1;ndi;;"},
        {"/kvn/render;;;", "/kvn/render", false, false, true, "/kvn/render;;;"},
        // Just added: two ";".
        {"/kvn/render;;", "/kvn/render", false, false, false, "/kvn/render;;;"},
        {";;", "", false, false, false, ";;;"},
        // An address naming a kind selects nothing.
        {"/kvn/indicator;;spout;", "/kvn/indicator", false, true, true, "/kvn/indicator;;spout;"},
        {"/kvn/spout;ndi;;", "/kvn/spout", true, false, true, "/kvn/spout;ndi;;"},
        // Kinds in the wrong field, or unterminated.
        {"/kvn/render;spout;ndi;", "/kvn/render", false, false, true, "/kvn/render;;;"},
        {"/kvn/render;ndi", "/kvn/render", false, false, false, "/kvn/render;;;"},
        {"/kvn/render;ndi;spout", "/kvn/render", true, false, false, "/kvn/render;ndi;;"},
        {"/kvn/render;NDI;Spout;", "/kvn/render", false, false, true, "/kvn/render;;;"},
        // No ";": the whole entry is the address.
        {"/kvn/render ndi spout", "/kvn/render ndi spout", false, false, false, "/kvn/render ndi spout;;;"},
        {"", "", false, false, false, ";;;"},
        // More fields than three: the first three count.
        {"/kvn/render;ndi;spout;extra;", "/kvn/render", true, true, true, "/kvn/render;ndi;spout;"},
    };
    for (const sender_item_case& c : cases) {
        SCOPED_TRACE(c.stored);
        const kvn_virtual_sender_item item = kvn_virtual_sender_item::parse(c.stored);
        EXPECT_EQ(item.address, c.address);
        EXPECT_EQ(item.ndi, c.ndi);
        EXPECT_EQ(item.spout, c.spout);
        EXPECT_EQ(item.complete, c.complete);
        EXPECT_EQ(item.stored(), c.written);
    }
}

TEST(VirtualSenderItem, OnlyACompleteEntryWithAnAddressPublishes) {
    EXPECT_TRUE(kvn_virtual_sender_item::parse("/kvn/render;;;").publishes());
    EXPECT_FALSE(kvn_virtual_sender_item::parse(";ndi;spout;").publishes());
    EXPECT_FALSE(kvn_virtual_sender_item::parse("/kvn/render;;").publishes());
}

}  // namespace
