// Weak references: registration with the owner record, emptying when the
// last strong reference goes, comparison by target, and the two errors.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "foundation/refs/kvn_ptrbase.h"
#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_strong_ref.h"
#include "widgets/kvn_widget.h"

namespace {

struct plain_widget : kvn_widget {
    int get_type_id() const override { return 1; }
};

void expect_runtime_error(auto&& action, const char* message) {
    try {
        action();
        ADD_FAILURE() << "expected std::runtime_error \"" << message << "\"";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), message);
    }
}

TEST(WeakReference, CannotBeTakenWithoutStrongOwner) {
    plain_widget w;
    expect_runtime_error([&] { kvn_wptr<kvn_widget> ref(&w); }, "No strong pointer yet");
    EXPECT_EQ(w.weak_count(), 0u);

    // Nor after the last strong reference has gone.
    kvn_strong_ref strong(w);
    kvn_wptr<kvn_widget> ok(&w);
    strong.release();
    expect_runtime_error([&] { kvn_wptr<kvn_widget> ref(&w); }, "No strong pointer yet");
}

TEST(WeakReference, EmptyReferenceThrowsNullPointerAndRegistersNothing) {
    kvn_wptr<kvn_widget> empty;
    kvn_wptr<kvn_widget> from_null(nullptr);
    kvn_wptr<kvn_widget> copy(empty);
    for (const auto* ref : {&empty, &from_null, &copy}) {
        EXPECT_FALSE(*ref);
        expect_runtime_error([&] { ref->get(); }, "Null pointer");
        expect_runtime_error([&] { (void)**ref; }, "Null pointer");
    }
}

TEST(WeakReference, CopiesRegisterAndDestroyedOnesUnregister) {
    plain_widget w;
    kvn_strong_ref strong(w);
    kvn_wptr<kvn_widget> a(&w);
    EXPECT_EQ(w.weak_count(), 1u);
    {
        kvn_wptr<kvn_widget> b(a);
        kvn_wptr<kvn_widget> c;
        c = a;
        kvn_wptr<kvn_widget> moved(std::move(b));  // a move takes over b's registration
        EXPECT_EQ(w.weak_count(), 3u);
        c = c;  // self-assignment keeps the one registration
        EXPECT_EQ(w.weak_count(), 3u);
        c = kvn_wptr<kvn_widget>();
        EXPECT_EQ(w.weak_count(), 2u);
    }
    EXPECT_EQ(w.weak_count(), 1u);
    EXPECT_EQ(a.get(), &w);
    EXPECT_EQ(&*a, &w);
}

TEST(WeakReference, MoveHandsOverTheRegistrationAndEmptiesTheSource) {
    plain_widget w, other;
    kvn_strong_ref strong(w), other_strong(other);
    kvn_wptr<kvn_widget> a(&w);
    kvn_wptr<kvn_widget> b(a);

    kvn_wptr<kvn_widget> moved(std::move(a));
    EXPECT_EQ(moved.get(), &w);
    EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_EQ(a.owner_record(), nullptr);
    EXPECT_EQ(w.weak_count(), 2u);

    // Assigning by move drops the old registration and takes over the new one.
    kvn_wptr<kvn_widget> onto_other(&other);
    onto_other = std::move(moved);
    EXPECT_EQ(onto_other.get(), &w);
    EXPECT_EQ(other.weak_count(), 0u);
    EXPECT_EQ(w.weak_count(), 2u);
    auto& same = onto_other;
    onto_other = std::move(same);  // self-move keeps the reference
    EXPECT_EQ(onto_other.get(), &w);
    EXPECT_EQ(w.weak_count(), 2u);

    // A growing vector moves its references to new places; each stays
    // registered where it went.
    std::vector<kvn_wptr<kvn_widget>> refs;
    for (int i = 0; i < 100; ++i) refs.push_back(b);
    EXPECT_EQ(w.weak_count(), 102u);

    // Every moved reference, whichever list position it took over, is emptied
    // with the rest and unregisters nothing afterwards.
    strong.release();
    EXPECT_EQ(w.weak_count(), 0u);
    for (const auto& ref : refs) EXPECT_FALSE(ref);
    EXPECT_FALSE(onto_other);
    kvn_wptr<kvn_widget> moved_empty(std::move(b));
    EXPECT_FALSE(moved_empty);
    EXPECT_EQ(moved_empty.owner_record(), &w);  // an emptied reference keeps telling its object apart
}

TEST(WeakReference, AllBecomeEmptyWhenTheLastStrongReferenceGoes) {
    auto w = std::make_unique<plain_widget>();
    std::vector<kvn_wptr<kvn_widget>> refs;
    {
        kvn_strong_ref first(*w);
        kvn_strong_ref second(*w);
        for (int i = 0; i < 12; ++i) refs.emplace_back(w.get());
        refs.erase(refs.begin() + 3);
        EXPECT_EQ(w->weak_count(), 11u);
        second.release();
        for (const auto& ref : refs) EXPECT_TRUE(ref);
    }
    for (const auto& ref : refs) {
        EXPECT_FALSE(ref);
        expect_runtime_error([&] { ref.get(); }, "Null pointer");
    }
    w.reset();
    // Copying, reassigning and destroying the emptied references touch
    // nothing of the dead object (run under a memory checker to see it).
    auto copy = refs.front();
    refs.front() = refs.back();
    refs.clear();
    EXPECT_FALSE(copy);
}

TEST(WeakReference, ComparesByTarget) {
    plain_widget x, y;
    kvn_strong_ref sx(x), sy(y);
    kvn_wptr<kvn_widget> x1(&x), x2(&x), y1(&y), none;
    EXPECT_EQ(x1, x2);
    EXPECT_NE(x1, y1);
    EXPECT_NE(x1, none);
    std::set<kvn_wptr<kvn_widget>> set{x1, y1, x2, none};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_FALSE(*set.begin());  // the empty reference orders first
}

TEST(StrongReference, MovedHandleKeepsOneReference) {
    plain_widget w;
    kvn_strong_ref a(w);
    kvn_strong_ref b(std::move(a));
    EXPECT_EQ(w.strong_count(), 1);
    a.release();  // the moved-from handle holds nothing
    EXPECT_EQ(w.strong_count(), 1);
    kvn_wptr<kvn_widget> ref(&w);
    b = kvn_strong_ref(w);  // takes the new reference, gives up the old one
    EXPECT_EQ(w.strong_count(), 1);
    EXPECT_TRUE(ref);
    b.release();
    EXPECT_EQ(w.strong_count(), 0);
    EXPECT_FALSE(ref);
}

}  // namespace
