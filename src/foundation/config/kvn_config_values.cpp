// Typed settings of the configuration store, the integer cache and the
// variables bound to settings. Every write and removal forgets what the
// cache holds for its key or section.
#include "foundation/config/kvn_config.h"
#include "foundation/text/kvn_number_text.h"

namespace {

// Splits "1;;2;" into "1", "", "2": empty pieces between separators count,
// the empty piece after a final separator does not.
std::vector<int> parse_int_list(const std::string& text) {
    std::vector<int> values;
    size_t start = 0;
    // Strict `<` is what drops the piece after a final separator: for "1;;2;" `start` takes the
    // values 0, 2, 3 and then 5, which equals the size and ends the loop. An empty text gives an
    // empty list.
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        values.push_back(kvn_number_text::to_int(std::string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    return values;
}

// Each number is followed by its own ';', so {1, 2} becomes "1;2;" and parse_int_list gets back as
// many items as went in. An empty vector becomes an empty text, which get_int_list treats as a
// missing setting.
std::string format_int_list(const std::vector<int>& values) {
    std::string text;
    for (int v : values) {
        text += kvn_number_text::format_int(v);
        text += ';';
    }
    return text;
}

}  // namespace

// The cache's spelling of a section path: its pieces, each followed by '/'
// ("//a//b" and "/a/b/" are both "a/b/"), so that a section's prefix covers
// exactly the sections below it.
const std::string& kvn_config::cache_path(std::string_view path) {
    // The result refers to the one shared buffer, so it holds only until the next cache_path call
    // and only while the caller has the store's lock.
    key_buffer_.clear();
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) {
            key_buffer_.append(path.substr(start, end - start));
            key_buffer_.push_back('/');
        }
        start = end + 1;
    }
    return key_buffer_;
}

void kvn_config::forget_int(std::string_view path, std::string_view key) {
    const auto section = int_cache_.find(cache_path(path));
    if (section == int_cache_.end()) return;
    if (auto it = section->second.find(key); it != section->second.end()) section->second.erase(it);
    // An inner map left empty is dropped too, so the cache keeps no sections without values.
    if (section->second.empty()) int_cache_.erase(section);
}

// Forgets the section and every section below it.
void kvn_config::forget_section(std::string_view path) {
    const std::string& prefix = cache_path(path);
    // The map is sorted, so all paths starting with the prefix stand together from here on. "a/b/"
    // takes "a/b/c/" with it but not "a/bc/"; a path without pieces gives an empty prefix and
    // empties the whole cache.
    auto it = int_cache_.lower_bound(prefix);
    while (it != int_cache_.end() && it->first.starts_with(prefix)) it = int_cache_.erase(it);
}

// Takes no lock itself; the setters call it with the lock held. The integer cache is cleared for
// text and double writes as well, because get_int may have cached the same key earlier.
void kvn_config::store_attribute(std::string_view path, std::string_view key, std::string_view value) {
    write_attribute(find_or_create_section(path), key, value);
    forget_int(path, key);
}

int kvn_config::get_int(std::string_view path, std::string_view key, int fallback) {
    std::lock_guard guard(lock_);
    // A hit returns without touching the tree, so whatever changes the tree or the selected
    // section must also drop the cached values. The cache key holds the path only, not which
    // section was selected.
    if (const auto section = int_cache_.find(cache_path(path)); section != int_cache_.end())
        if (const auto it = section->second.find(key); it != section->second.end()) return it->second;

    TiXmlElement* section = find_or_create_section(path);
    std::optional<int> value = kvn_number_text::scan_int(read_attribute(section, key));
    // Reached both for a missing attribute and for text that gives no integer; in either case the
    // fallback replaces what is stored, then is read back from the tree.
    if (!value) {
        write_attribute(section, key, kvn_number_text::format_int(fallback));
        value = kvn_number_text::scan_int(read_attribute(section, key));
    }
    int_cache_[cache_path(path)].insert_or_assign(std::string(key), *value);
    return *value;
}

bool kvn_config::get_bool(std::string_view path, std::string_view key, bool fallback) {
    // Booleans share the integer cache and storage, so a missing one is written to the tree as "1"
    // or "0".
    return get_int(path, key, fallback ? 1 : 0) > 0;
}

double kvn_config::get_double(std::string_view path, std::string_view key, double fallback) {
    std::lock_guard guard(lock_);
    TiXmlElement* section = find_or_create_section(path);
    std::optional<double> value = kvn_number_text::scan_double(read_attribute(section, key));
    // Doubles are not cached. The fallback is read back after writing, so the first call returns
    // the same value as later ones, including any change made by formatting it.
    if (!value) {
        write_attribute(section, key, kvn_number_text::format_double(fallback));
        value = kvn_number_text::scan_double(read_attribute(section, key));
    }
    return value.value_or(fallback);
}

std::string kvn_config::get_string(std::string_view path, std::string_view key, std::string_view fallback) {
    std::lock_guard guard(lock_);
    TiXmlElement* section = find_or_create_section(path);
    const char* stored = read_attribute(section, key);
    // An empty stored text counts as missing, so a setting with a non-empty fallback cannot stay
    // empty: the next read writes the fallback over it.
    if (stored && *stored && kvn_number_text::is_valid_utf8(stored)) return stored;
    set_string(path, key, fallback);
    // The attribute has just been rewritten, so the earlier pointer must not be used again.
    stored = read_attribute(section, key);
    return stored ? stored : "";
}

std::vector<std::string> kvn_config::get_string_array(std::string_view path, std::string_view key) {
    std::lock_guard guard(lock_);
    std::vector<std::string> items;
    // A list is a child element of the section, not an attribute. A missing list returns empty and
    // is not created, although the section itself is.
    TiXmlElement* list = find_or_create_section(path)->FirstChildElement(kvn_config_encode_name(key).c_str());
    if (!list) return items;
    int count =
        kvn_number_text::to_int(list->Attribute("string_array_count") ? list->Attribute("string_array_count") : "");
    // A count far beyond the items present is a damaged file, not a list.
    int attributes = 0;
    for (const TiXmlAttribute* a = list->FirstAttribute(); a; a = a->Next()) ++attributes;
    // Limits the memory a wrong count can claim: with 3 attributes, a count of 2000000000 is cut
    // to 65539. Indexes without an attribute come back as empty strings, and a negative count
    // gives no items.
    count = std::min(count, attributes + 65536);
    for (int i = 0; i < count; ++i) {
        const char* item = list->Attribute(("item_" + std::to_string(i)).c_str());
        items.emplace_back(item && kvn_number_text::is_valid_utf8(item) ? item : "");
    }
    return items;
}

std::vector<int> kvn_config::get_int_list(std::string_view path, std::string_view key,
                                          const std::vector<int>& fallback) {
    std::lock_guard guard(lock_);
    std::string text = get_string(path, key, "");
    // Empty means missing or saved as an empty list, and both take the fallback. If the fallback
    // is empty as well, the result is an empty list.
    if (text.empty()) {
        set_int_list(path, key, fallback);
        text = get_string(path, key, "");
    }
    return parse_int_list(text);
}

std::vector<int> kvn_config::get(const kvn_int_list_setting& s) {
    return get_int_list(s.section, s.key, parse_int_list(std::string(s.fallback)));
}

void kvn_config::set_int(std::string_view path, std::string_view key, int value) {
    std::lock_guard guard(lock_);
    store_attribute(path, key, kvn_number_text::format_int(value));
    // Must follow the store, since the refresh rereads the tree; the lock is held across both, so
    // no other thread's write comes between them.
    refresh_bound_variables();
}

void kvn_config::set_bool(std::string_view path, std::string_view key, bool value) {
    std::lock_guard guard(lock_);
    store_attribute(path, key, value ? "1" : "0");
    refresh_bound_variables();
}

void kvn_config::set_double(std::string_view path, std::string_view key, double value) {
    std::lock_guard guard(lock_);
    store_attribute(path, key, kvn_number_text::format_double(value));
}

void kvn_config::set_string(std::string_view path, std::string_view key, std::string_view value) {
    std::lock_guard guard(lock_);
    // A text that is not valid UTF-8 is stored empty, so it reads as its default.
    store_attribute(path, key, kvn_number_text::is_valid_utf8(value) ? value : "");
}

void kvn_config::set_string_array(std::string_view path, std::string_view key, const std::vector<std::string>& items) {
    std::lock_guard guard(lock_);
    TiXmlElement* section = find_or_create_section(path);
    const std::string name = kvn_config_encode_name(key);
    // Removing the old element first keeps leftover items of a longer list from surviving beside
    // the new ones.
    if (TiXmlElement* old = section->FirstChildElement(name.c_str())) section->RemoveChild(old);
    TiXmlElement list(name.c_str());
    list.SetAttribute("string_array_count", static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        // An invalid item is stored empty rather than skipped, so the items after it keep their
        // indexes.
        list.SetAttribute(("item_" + std::to_string(i)).c_str(),
                          kvn_number_text::is_valid_utf8(item) ? item.c_str() : "");
    }
    // The tree takes its own copy, so the local element may go out of scope.
    section->InsertEndChild(list);
    forget_int(path, key);
}

void kvn_config::set_int_list(std::string_view path, std::string_view key, const std::vector<int>& values) {
    set_string(path, key, format_int_list(values));
}

int kvn_config::bind_int(std::string_view path, std::string_view key, int fallback, std::atomic<int>* variable) {
    // Held from registration to the first store, so a set_int on another thread cannot be
    // overwritten here by an older value.
    std::lock_guard guard(lock_);
    // The joined text only groups bindings; refreshing uses the path and key kept in each one.
    // Binding the same variable again adds a second entry.
    int_bindings_[std::string(path) + std::string(key)].push_back(
        {variable, std::string(key), std::string(path), fallback});
    int value = get_int(path, key, fallback);
    variable->store(value, std::memory_order_relaxed);
    return value;
}

bool kvn_config::bind_bool(std::string_view path, std::string_view key, bool fallback, std::atomic<bool>* variable) {
    std::lock_guard guard(lock_);
    bool_bindings_[std::string(path) + std::string(key)].push_back(
        {variable, std::string(key), std::string(path), fallback ? 1 : 0});
    bool value = get_int(path, key, fallback ? 1 : 0) != 0;
    variable->store(value, std::memory_order_relaxed);
    return value;
}

void kvn_config::refresh_bound_variables() {
    std::lock_guard guard(lock_);
    // Emptied so that each get_int below reads the tree; those calls fill the cache again. Relaxed
    // stores suffice for a lone value but order no other data for its readers.
    int_cache_.clear();
    for (auto& [cache, bindings] : int_bindings_)
        for (auto& b : bindings) b.variable->store(get_int(b.path, b.key, 0), std::memory_order_relaxed);
    for (auto& [cache, bindings] : bool_bindings_)
        for (auto& b : bindings) b.variable->store(get_int(b.path, b.key, 0) != 0, std::memory_order_relaxed);
}
