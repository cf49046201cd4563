// A working folder for the life of the object.
#pragma once
#include <filesystem>

namespace kvn_test {

// Makes a folder the working directory for the life of the object and
// restores the previous one afterwards. The program keeps the working folder
// of its first look (working_dir_path): that is forgotten on both changes, so
// the program sees the folder that is current.
class scoped_cwd {
public:
    explicit scoped_cwd(const std::filesystem::path& folder);
    ~scoped_cwd();
    scoped_cwd(const scoped_cwd&) = delete;
    scoped_cwd& operator=(const scoped_cwd&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace kvn_test
