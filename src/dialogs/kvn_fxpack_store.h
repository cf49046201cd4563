// kvn_fxpack_store: writes downloaded effect packs into the effects folder.
// A pack's place comes from its token (kvn_fxpack_list.h) alone: a token
// that is no safe relative path, or whose place (after the folders' links
// are resolved) lies outside the effects folder, is refused. The bytes go
// to a temporary file beside the place first; only a zip archive then
// replaces the old pack, in one rename. Anything else leaves the folder as
// it was.
//
// The pack's token is taken from the address a response came from only
// when that address is "https://" + the source + the token.
//
// Any thread for one folder at a time.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class kvn_fxpack_store {
public:
    enum class outcome { stored, refused_path, not_a_zip_archive, not_written };

    explicit kvn_fxpack_store(std::filesystem::path effects_folder) : folder_(std::move(effects_folder)) {}

    // The token of a response from url for a request below source; nothing
    // when url is not "https://" + source + a safe token.
    static std::optional<std::string> token_of_response(std::string_view url, std::string_view source);

    // Where the pack of token goes; nothing when token or its place is
    // refused. Creates the missing folders of a safe place.
    std::optional<std::filesystem::path> destination(std::string_view token) const;

    outcome store(std::string_view token, std::string_view bytes) const;

    static bool is_zip_archive(std::string_view bytes);

private:
    bool lies_in_folder(const std::filesystem::path& path) const;

    std::filesystem::path folder_;
};
