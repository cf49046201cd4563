// kvn_show_parts: the objects a show file packs, one slot each, in the
// order they are stored. The show object (the editor) holds them. The
// object that owns a part fills its slot when it
// is made and empties it when it goes (the set, the editor's preload bank,
// playlist and keystone editor, the audio analyzer and the control-input
// receivers' mappings); a slot nobody filled is a null entry, which saving
// and loading a show skip.
//
// GUI thread only.
#pragma once
#include <array>
#include <vector>

class kvn_filesaveable;

enum class kvn_show_part : int {
    set = 0,
    preload_bank,
    playlist,
    keystone,
    audio_analyzer,
    dmx_mappings,
    midi_mappings,
    keyboard_mappings,
    wii_mappings,
    timer_mappings,
    tuio_mappings,
};
inline constexpr int kvn_show_part_count = 11;

// The part as the operator reads it in the log ("Preload bank").
const char* kvn_show_part_name(kvn_show_part part);

class kvn_show_parts {
public:
    void install(kvn_show_part part, kvn_filesaveable* object);
    // Empties the slot only while it still holds object.
    void remove(kvn_show_part part, const kvn_filesaveable* object);
    kvn_filesaveable* get(kvn_show_part part) const;
    // Every slot in order, null where a part does not exist.
    std::vector<kvn_filesaveable*> all() const;

private:
    std::array<kvn_filesaveable*, kvn_show_part_count> slots_{};
};
