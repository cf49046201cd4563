// SharedFrameBuffer: the frame block that the program's virtual camera
// writes and the camera filter (camfeed) reads, one object per side. Both
// sides include this one header for the block's layout and protocol.
//
// The block is a POSIX shared memory object "/<name>" of 1024 + P bytes with
// a named semaphore "/<name>.mutex" (value 1) as its lock, both mode 0600:
//
//   offset  size  content
//   0       8     P, the payload size (int64 little-endian), written by the
//                 side that makes the block
//   8       8     process id of the side holding the lock (int64 LE), else 0
//   16      1008  reserved, zero in a new block
//   1024    P     one frame: width x height pixels of B, G, R, A, the
//                 bottom row of the picture first, no padding between rows
//
// Opening: each user keeps a shared flock on the block while open. An opener
// that, holding the lock, gets that flock exclusively is alone: it makes the
// block new (its own size and header, zero frame). Otherwise the block is in
// use and keeps its creator's size: P is taken from the header but trusted
// only as far as the block reaches (min(header, block size - 1024)); a block
// whose P comes out 0 or below is refused, and so is a block or lock that
// belongs to another user.
//
// Per frame: Lock (a timed wait), copy at most PayloadSize() bytes,
// Unlock. A waiter that finds the recorded holder gone clears the id and
// releases the lock; that wait still fails (the holder was abandoned), the
// next one gets the lock at once.
//
// Threads: one object belongs to one thread at a time; several objects (in
// one process or many) share a block through its lock.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class SharedFrameBuffer {
public:
    static constexpr std::int64_t header_size = 1024;
    static constexpr std::size_t payload_size_offset = 0;
    static constexpr std::size_t holder_offset = 8;
    // The lock's name is the block's name followed by this.
    static constexpr std::string_view lock_suffix = ".mutex";
    static constexpr std::size_t max_name_length = 255;

    SharedFrameBuffer();
    ~SharedFrameBuffer();
    SharedFrameBuffer(const SharedFrameBuffer&) = delete;
    SharedFrameBuffer& operator=(const SharedFrameBuffer&) = delete;

    // Clears every field (without closing anything).
    void Reset();
    // Opens or makes the block "/<name>" for a frame of payload_size bytes;
    // false when already open, when name is empty, longer than
    // max_name_length or holds a '/', when payload_size is not above 0, or
    // when the block cannot be opened, locked, sized or mapped or is refused.
    bool Open(std::string_view name, std::int64_t payload_size, std::uint32_t timeout_ms);
    // The first payload byte with the lock held, or nullptr (not open, time
    // out, abandoned holder, failure) with no lock held.
    std::uint8_t* Lock();
    // Releases the lock when this object holds it.
    void Unlock();
    // Unlocks, unmaps and closes; the block itself stays for its other users.
    void Close();

    // The payload size in force: the header's (bounded by the block) when the
    // block was in use, else the requested one. 0 while closed.
    std::int64_t PayloadSize() const { return payload_size_; }
    bool IsOpen() const { return open_; }
    bool Existed() const { return existed_; }
    bool Held() const { return held_; }
    const std::string& Name() const { return name_; }

    // Removes the block and its lock from the system (tests and tools only;
    // users that have them open keep them).
    static void Remove(std::string_view name);

    // The environment variable that names the camera's block in place of
    // its usual name, on both sides (several cameras, or tests, side by side).
    static constexpr const char* camera_name_variable = "KVN_CAMERA_BLOCK";
    // The camera block's name: the variable's value when set, else usual.
    static std::string CameraBlockName(std::string_view usual);

private:
    enum class wait_result { acquired, abandoned, failed };
    wait_result wait_for_lock();
    bool take_lock_or_fail();
    void release_lock();
    bool make_or_adopt(std::int64_t payload_size);
    void record_holder(std::int64_t pid);
    std::int64_t recorded_holder() const;
    void close_handles();

    bool existed_ = false;
    bool held_ = false;
    bool open_ = false;
    std::int64_t payload_size_ = 0;
    std::uint32_t timeout_ms_ = 0;
    std::uint8_t* payload_ = nullptr;
    std::string name_;
    int mapping_ = -1;      // the shared memory object's descriptor
    void* lock_ = nullptr;  // the named semaphore (sem_t*)
    std::uint8_t* view_ = nullptr;
    std::size_t view_size_ = 0;
};
