#include "media/textures/kvn_ringstreamtexture.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "media/textures/kvn_texture_pool.h"

kvn_ringstreamtexture::kvn_ringstreamtexture(bool newest_only_frames)
    : delivered_texture(transparent_texture()), newest_only(newest_only_frames) {}

kvn_ringstreamtexture::~kvn_ringstreamtexture() {
    std::scoped_lock locks(texture_lock, upload_lock);
    ring_size = 0;
    trim_to(0);
}

void kvn_ringstreamtexture::init(int width, int height, int flags) {
    {
        // The frames of the former size cannot be shown any more.
        std::scoped_lock locks(texture_lock, upload_lock);
        trim_to(0);
        delivered_texture = transparent_texture();
    }
    kvn_streamtexture::init(width, height, flags);
}

bool kvn_ringstreamtexture::upload(const void* data, std::size_t length, int key, bool compressed) {
    std::scoped_lock lock(upload_lock);
    return kvn_streamtexture::upload(data, length, key, compressed);
}

void kvn_ringstreamtexture::commit(int key) {
    std::scoped_lock lock(upload_lock);
    last_key = key;
    kvn_streamtexture::commit(key);
}

GLuint kvn_ringstreamtexture::get_texture() {
    std::scoped_lock locks(texture_lock, upload_lock);
    const auto found = textures.find(flipped_key);
    if (found != textures.end()) return found->second;
    const GLuint made = acquire_cleared_texture();
    textures.emplace(flipped_key, made);
    glBindTexture(GL_TEXTURE_2D, delivered_texture);
    copy_read_buffer_to_texture(delivered_texture, made, kvn_texture_rect{0, 0, get_width(), get_rows()});
    return made;
}

GLuint kvn_ringstreamtexture::get_texture(int key, int distance) {
    std::scoped_lock lock(texture_lock);
    ring_size = std::max(ring_size, static_cast<unsigned int>(std::llabs(distance)) + 1);
    const GLuint newest = static_cast<unsigned int>(*this);
    std::scoped_lock upload(upload_lock);
    const auto found = textures.find(key);
    if (found != textures.end()) {
        delivered_texture = found->second;
    } else if (ring_size == 1 && (flipped_key <= key || !shows_a_frame())) {
        // The newest frame when it is not ahead of key (its time span may
        // hold key); a frame uploaded ahead waits for its key while the
        // one last delivered stays. Before the first commit: black.
        delivered_texture = newest;
    }
    return delivered_texture;
}

GLuint kvn_ringstreamtexture::texture_for_upload() {
    std::scoped_lock locks(texture_lock, upload_lock);
    if (!newest_only || ring_size != 1 || textures.size() != 1 || textures.count(flipped_key)) return get_texture();
    const GLuint reused = textures.begin()->second;
    textures.clear();
    textures.emplace(flipped_key, reused);
    return reused;
}

void kvn_ringstreamtexture::on_buffer_flip() {
    std::scoped_lock lock(upload_lock);
    flipped_key = last_key;
    trim_to(ring_size);
}

// Drops, one at a time, whichever end of the table lies farther from the
// newest frame (the larger key when both are as far), until size remain.
// A dropped texture goes back to the pool, where others may take it: when
// it was the one last delivered, the nearest remaining frame takes its
// place (transparent_texture once the table is empty).
void kvn_ringstreamtexture::trim_to(unsigned int size) {
    std::scoped_lock lock(upload_lock);
    bool delivered_dropped = false;
    while (textures.size() > size) {
        const auto smallest = textures.begin();
        const auto largest = std::prev(textures.end());
        const long long below = static_cast<long long>(flipped_key) - smallest->first;
        const long long above = static_cast<long long>(largest->first) - flipped_key;
        const auto dropped = std::llabs(below) > std::llabs(above) ? smallest : largest;
        GLuint texture = dropped->second;
        textures.erase(dropped);
        delivered_dropped = delivered_dropped || texture == delivered_texture;
        clear_texture_default(texture);
        release_pooled_texture(texture);
    }
    if (delivered_dropped) delivered_texture = textures.empty() ? transparent_texture() : nearest_texture();
}

bool kvn_ringstreamtexture::shows_a_frame() const {
    return delivered_texture != transparent_texture() && delivered_texture != blacktex();
}

GLuint kvn_ringstreamtexture::nearest_texture() const {
    const auto distance = [this](const texture_table::value_type& entry) {
        return std::llabs(static_cast<long long>(entry.first) - flipped_key);
    };
    return std::min_element(textures.begin(), textures.end(),
                            [&](const auto& a, const auto& b) { return distance(a) < distance(b); })
        ->second;
}

kvn_ringstreamtexture::texture_table kvn_ringstreamtexture::copy_table() {
    std::scoped_lock locks(texture_lock, upload_lock);
    return textures;
}

unsigned int kvn_ringstreamtexture::get_ring_size() {
    std::scoped_lock lock(texture_lock);
    return ring_size;
}
