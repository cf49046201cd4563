// Weak references: registration with the owner record, emptying when the
// last strong reference goes, comparison by target, and the two errors.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "widgets/kvn_ptrbase.h"
#include "widgets/kvn_strong_ref.h"
#include "widgets/kvn_widget.h"
#include "widgets/kvn_wptr.h"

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
        kvn_wptr<kvn_widget> moved(std::move(b));  // a move registers its own address too
        EXPECT_EQ(w.weak_count(), 4u);
        c = c;  // self-assignment keeps the one registration
        EXPECT_EQ(w.weak_count(), 4u);
        c = kvn_wptr<kvn_widget>();
        EXPECT_EQ(w.weak_count(), 3u);
    }
    EXPECT_EQ(w.weak_count(), 1u);
    EXPECT_EQ(a.get(), &w);
    EXPECT_EQ(&*a, &w);
}

TEST(WeakReference, AllBecomeEmptyWhenTheLastStrongReferenceGoes) {
    auto w = std::make_unique<plain_widget>();
    std::vector<kvn_wptr<kvn_widget>> refs;
    {
        kvn_strong_ref first(*w);
        kvn_strong_ref second(*w);
        // Past eight registrations the list is kept sorted; all are still found.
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
