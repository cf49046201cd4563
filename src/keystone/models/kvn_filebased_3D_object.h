// kvn_filebased_3D_object: a 3D model read from a file (an OBJ mesh or an
// SVG drawing). It remembers the path exactly as last given to load and
// stores it in keystone files through the project paths it was made with.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <string>

#include "keystone/3d/kvn_3D_vao_object.h"

class kvn_3D_model_paths;

class kvn_filebased_3D_object : public kvn_3D_vao_object {
public:
    // paths may be null: file names are then stored and read as they are.
    explicit kvn_filebased_3D_object(const kvn_3D_model_paths* paths = nullptr) : paths_(paths) {}

    virtual std::string get_filename() const { return filename; }
    // Stores path in filename and builds the model from that file.
    virtual bool load(const std::string& path) = 0;

protected:
    // filename as a keystone file stores it ("" when it cannot be put in a
    // narrow string).
    std::string stored_filename() const;
    // A name read from a keystone file, resolved against the project.
    std::string resolved_filename(const std::string& stored) const;

    std::string filename;

private:
    const kvn_3D_model_paths* paths_;
};
