/*
 * Shares one frame between processes through a mapped memory object, with a named semaphore as its
 * lock. Two further marks support it: the process id in the header lets a waiter free a lock whose
 * holder has died, and the flock on the descriptor shows an opener whether others use the block.
 * Open gets both handles, takes the lock, sizes or adopts the block and releases the lock again;
 * after that Lock and Unlock bracket each frame. Close and a failed Open share close_handles,
 * which copes with a partly opened object.
 */
#include "platform/kvn_shared_frame_buffer.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr mode_t sfb_private_mode = 0600;
// Longest single wait between two looks at the recorded holder.
constexpr std::int64_t sfb_holder_check_ns = 20'000'000;

std::string sfb_object_name(std::string_view name) { return "/" + std::string(name); }

std::string sfb_lock_name(std::string_view name) {
    return "/" + std::string(name) + std::string(SharedFrameBuffer::lock_suffix);
}

sem_t* sfb_sem(void* lock) { return static_cast<sem_t*>(lock); }

// Must be the clock that sem_clockwait is given; being monotonic, it is not moved by changes to
// the system time.
std::int64_t sfb_now_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Splits 1'500'000'000 ns into 1 s and 500'000'000 ns, as timespec wants less than a second in its
// second field.
timespec sfb_time_of(std::int64_t ns) {
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// Another user's object is refused; our own is made private.
bool sfb_is_own(const struct stat& info) { return info.st_uid == geteuid(); }

// The semaphore's file, where this system keeps named semaphores.
bool sfb_lock_is_own(std::string_view name) {
    struct stat info {};
    const std::string file = "/dev/shm/sem." + std::string(name) + std::string(SharedFrameBuffer::lock_suffix);
    if (stat(file.c_str(), &info) != 0) return true;
    if (!sfb_is_own(info)) return false;
    // The mask picks the group and other bits: 0644 & 077 is 044, so the mode is reset to 0600.
    if ((info.st_mode & 077) != 0) chmod(file.c_str(), sfb_private_mode);
    return true;
}

// Signal 0 delivers nothing and just tests for the process. EPERM means it exists under another
// user, so ESRCH alone counts as gone. Zero and negative ids are ruled out because kill would
// address process groups with them.
bool sfb_process_is_gone(std::int64_t pid) {
    if (pid <= 0 || pid > INT32_MAX) return false;
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Builds the value from the highest byte down, whatever the byte order of the machine: bytes 00 04
// followed by six zeros give 1024.
std::int64_t sfb_read_le64(const std::uint8_t* at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
    return static_cast<std::int64_t>(value);
}

void sfb_write_le64(std::uint8_t* at, std::int64_t value) {
    auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
        at[i] = static_cast<std::uint8_t>(bits & 0xff);
        bits >>= 8;
    }
}

}  // namespace

SharedFrameBuffer::SharedFrameBuffer() { Reset(); }

SharedFrameBuffer::~SharedFrameBuffer() { Close(); }

void SharedFrameBuffer::Reset() {
    existed_ = false;
    held_ = false;
    open_ = false;
    payload_size_ = 0;
    timeout_ms_ = 0;
    payload_ = nullptr;
    name_.clear();
    mapping_ = -1;
    lock_ = nullptr;
    view_ = nullptr;
    view_size_ = 0;
}

bool SharedFrameBuffer::Open(std::string_view name, std::int64_t payload_size, std::uint32_t timeout_ms) {
    if (open_ || lock_ || mapping_ >= 0) return false;
    if (name.empty() || name.size() > max_name_length || name.find('/') != std::string_view::npos) return false;
    // The upper bound keeps header_size + payload_size in make_or_adopt from overflowing.
    if (payload_size <= 0 || payload_size > INT64_MAX / 2) return false;
    name_ = std::string(name);
    timeout_ms_ = timeout_ms;

    // The 1 applies only to a semaphore made by this call; an existing one keeps its count, such
    // as 0 while held. SEM_FAILED is not null on every system, so the result is checked before it
    // goes into lock_.
    sem_t* lock = sem_open(sfb_lock_name(name).c_str(), O_CREAT, sfb_private_mode, 1u);
    if (lock == SEM_FAILED) {
        Reset();
        return false;
    }
    lock_ = lock;
    mapping_ = shm_open(sfb_object_name(name).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, sfb_private_mode);
    struct stat info {};
    if (mapping_ < 0 || fstat(mapping_, &info) != 0 || !S_ISREG(info.st_mode) || !sfb_is_own(info) ||
        !sfb_lock_is_own(name)) {
        close_handles();
        return false;
    }
    if ((info.st_mode & 077) != 0) fchmod(mapping_, sfb_private_mode);
    // A block already sized has a header: its recorded holder can be seen
    // (and cleared when gone) while waiting for the lock.
    if (info.st_size >= header_size) {
        void* view =
            mmap(nullptr, static_cast<std::size_t>(header_size), PROT_READ | PROT_WRITE, MAP_SHARED, mapping_, 0);
        // A failed mapping is tolerated here: recorded_holder then gives 0 and the wait runs
        // without the check for a dead holder.
        if (view != MAP_FAILED) {
            view_ = static_cast<std::uint8_t*>(view);
            view_size_ = static_cast<std::size_t>(header_size);
        }
    }
    if (!take_lock_or_fail()) {
        close_handles();
        return false;
    }
    // Runs under the lock so that two openers cannot both size and clear the block.
    const bool made = make_or_adopt(payload_size);
    release_lock();
    if (!made) {
        close_handles();
        return false;
    }
    open_ = true;
    return true;
}

// Call with the lock held. The exclusive flock succeeds only when no other user has the block
// open, and then the block is started afresh. A 640 x 480 frame of 4 bytes per pixel has 1228800
// bytes, which makes a block of 1229824. If the header of an adopted block of that size claimed
// 2000000, the payload would be cut to 1228800.
bool SharedFrameBuffer::make_or_adopt(std::int64_t payload_size) {
    const bool alone = flock(mapping_, LOCK_EX | LOCK_NB) == 0;
    if (alone) {
        if (ftruncate(mapping_, header_size + payload_size) != 0) return false;
    }
    // Converts the exclusive lock, or joins the users of a block in use.
    if (flock(mapping_, LOCK_SH | LOCK_NB) != 0) return false;
    struct stat info {};
    if (fstat(mapping_, &info) != 0 || info.st_size <= header_size) return false;
    if (view_) munmap(view_, view_size_);
    view_ = nullptr;
    void* view = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, mapping_, 0);
    if (view == MAP_FAILED) return false;
    view_ = static_cast<std::uint8_t*>(view);
    view_size_ = static_cast<std::size_t>(info.st_size);
    existed_ = !alone;
    if (alone) {
        std::memset(view_, 0, view_size_);
        sfb_write_le64(view_ + payload_size_offset, payload_size);
        payload_size_ = payload_size;
    } else {
        // The creator's size, but never past the end of the block.
        payload_size_ = std::min(sfb_read_le64(view_ + payload_size_offset), info.st_size - header_size);
        if (payload_size_ <= 0) return false;
    }
    // Needed again even if take_lock_or_fail recorded the id: a new block has just been zeroed,
    // and a block without a header had no view then.
    record_holder(getpid());
    payload_ = view_ + header_size;
    return true;
}

// Used by Open, which may wait twice: after an abandoned holder the second wait starts with the
// full time-out again.
bool SharedFrameBuffer::take_lock_or_fail() {
    wait_result result = wait_for_lock();
    // A holder found gone was cleared: the lock is free now.
    if (result == wait_result::abandoned) result = wait_for_lock();
    if (result != wait_result::acquired) return false;
    held_ = true;
    if (view_) record_holder(getpid());
    return true;
}

// Waits in slices so that a dead holder is noticed before the time-out: with 50 ms the looks come
// at about 20, 40 and 50 ms. With a time-out of 0 a free lock is still taken.
SharedFrameBuffer::wait_result SharedFrameBuffer::wait_for_lock() {
    const std::int64_t deadline = sfb_now_ns() + std::int64_t{timeout_ms_} * 1'000'000;
    for (;;) {
        const std::int64_t until = std::min(deadline, sfb_now_ns() + sfb_holder_check_ns);
        const timespec at = sfb_time_of(until);
        if (sem_clockwait(sfb_sem(lock_), CLOCK_MONOTONIC, &at) == 0) return wait_result::acquired;
        if (errno == EINTR) continue;
        if (errno != ETIMEDOUT) return wait_result::failed;
        const std::int64_t holder = recorded_holder();
        // Without a view the holder reads as 0, which does not count as gone, so view_ is valid
        // inside this branch.
        if (sfb_process_is_gone(holder)) {
            // Only one waiter wins the exchange, so the lock is released once.
            std::atomic_ref<std::int64_t> slot(*reinterpret_cast<std::int64_t*>(view_ + holder_offset));
            std::int64_t expected = holder;
            if (slot.compare_exchange_strong(expected, 0)) sem_post(sfb_sem(lock_));
            return wait_result::abandoned;
        }
        if (sfb_now_ns() >= deadline) return wait_result::failed;
    }
}

std::uint8_t* SharedFrameBuffer::Lock() {
    if (!open_ || !payload_) return nullptr;
    // A repeated Lock by the holder returns at once and is not counted: one Unlock releases it.
    if (held_) return payload_;
    if (wait_for_lock() != wait_result::acquired) return nullptr;
    held_ = true;
    record_holder(getpid());
    return payload_;
}

void SharedFrameBuffer::Unlock() {
    if (held_) release_lock();
}

void SharedFrameBuffer::release_lock() {
    // The id must be cleared before sem_post; afterwards it could wipe out the id of the next
    // holder.
    if (view_) record_holder(0);
    held_ = false;
    sem_post(sfb_sem(lock_));
}

// Needs a mapped view. Offset 8 in a page-aligned mapping gives the alignment that the atomic
// access requires.
void SharedFrameBuffer::record_holder(std::int64_t pid) {
    std::atomic_ref<std::int64_t>(*reinterpret_cast<std::int64_t*>(view_ + holder_offset)).store(pid);
}

std::int64_t SharedFrameBuffer::recorded_holder() const {
    if (!view_) return 0;
    return std::atomic_ref<std::int64_t>(*reinterpret_cast<std::int64_t*>(view_ + holder_offset)).load();
}

void SharedFrameBuffer::Close() {
    Unlock();
    close_handles();
}

void SharedFrameBuffer::close_handles() {
    // Comes first because releasing needs both the view and the semaphore.
    if (held_) release_lock();
    if (view_) munmap(view_, view_size_);
    // Closing the descriptor drops this user's flock.
    if (mapping_ >= 0) close(mapping_);
    if (lock_) sem_close(sfb_sem(lock_));
    Reset();
}

void SharedFrameBuffer::Remove(std::string_view name) {
    // Unlinking takes away just the names, so a later Open with the same name makes a separate
    // block.
    shm_unlink(sfb_object_name(name).c_str());
    sem_unlink(sfb_lock_name(name).c_str());
}

std::string SharedFrameBuffer::CameraBlockName(std::string_view usual) {
    const char* named = std::getenv(camera_name_variable);
    // A variable that is set but empty counts as not set.
    return named && *named ? std::string(named) : std::string(usual);
}
