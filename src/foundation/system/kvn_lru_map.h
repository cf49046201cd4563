// A map of bounded size that forgets the least recently used entry. Every
// lookup through get makes its entry the most recent; inserting beyond the
// capacity evicts the least recent entry, which is handed to the eviction
// function first (to free what the value holds). clear hands every entry
// to it as well; destruction does not, since at process exit what the
// values hold may be gone already. Not thread-safe.
#pragma once
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <utility>

template <typename Key, typename Value>
class kvn_lru_map {
public:
    using evict_function = std::function<void(const Key&, Value&)>;

    explicit kvn_lru_map(std::size_t capacity, evict_function on_evict = {})
        : capacity_(capacity < 1 ? 1 : capacity), on_evict_(std::move(on_evict)) {}
    ~kvn_lru_map() = default;
    kvn_lru_map(const kvn_lru_map&) = delete;
    kvn_lru_map& operator=(const kvn_lru_map&) = delete;

    // The entry of key, made the most recent; a value-initialised entry is
    // inserted when there is none.
    Value& get(const Key& key) {
        if (Value* value = find(key)) return *value;
        order_.emplace_front(key, Value{});
        index_.emplace(key, order_.begin());
        if (order_.size() > capacity_) evict_least_recent();
        return order_.front().second;
    }

    // The entry of key, made the most recent; null when there is none.
    Value* find(const Key& key) {
        const auto found = index_.find(key);
        if (found == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, found->second);
        return &found->second->second;
    }

    // The entry of key without changing the order; null when there is none.
    const Value* peek(const Key& key) const {
        const auto found = index_.find(key);
        return found == index_.end() ? nullptr : &found->second->second;
    }

    std::size_t size() const { return order_.size(); }
    std::size_t capacity() const { return capacity_; }

    void clear() {
        for (auto& [key, value] : order_) {
            if (on_evict_) on_evict_(key, value);
        }
        index_.clear();
        order_.clear();
    }

private:
    using entry_list = std::list<std::pair<Key, Value>>;

    void evict_least_recent() {
        auto& [key, value] = order_.back();
        if (on_evict_) on_evict_(key, value);
        index_.erase(key);
        order_.pop_back();
    }

    std::size_t capacity_;
    evict_function on_evict_;
    entry_list order_;  // most recent first
    std::map<Key, typename entry_list::iterator> index_;
};
