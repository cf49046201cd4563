// Counts the instances of a class T: every object that has
// kvn_instancecounted<T> as a base, also when T itself is the base of
// another class, is counted when constructed (copies too) and counted out
// when destroyed. Users act on the live count going from 0 to 1 and from
// 1 to 0 (first instance sets shared objects up, last one tears them down).
//
// The counters are plain integers without a lock: classes that use them
// are created and destroyed on the GUI thread only.
#pragma once

template <typename T>
class kvn_instancecounted {
public:
    static int created_count() { return created_; }
    static int destroyed_count() { return destroyed_; }
    static int live_count() { return live_; }

protected:
    kvn_instancecounted() { count_in(); }
    kvn_instancecounted(const kvn_instancecounted&) { count_in(); }
    kvn_instancecounted& operator=(const kvn_instancecounted&) = default;
    ~kvn_instancecounted() {
        ++destroyed_;
        --live_;
    }

private:
    static void count_in() {
        ++created_;
        ++live_;
    }

    static inline int created_ = 0;
    static inline int destroyed_ = 0;
    static inline int live_ = 0;
};
