/*
 * Turns OBJ text into shapes in one pass over its lines. Number lines grow lists that span the
 * whole file, faces look their corners up in those lists and add triangles to the current shape,
 * and a group line closes that shape and starts the next. Padding of normals and texture
 * coordinates waits for the end of the text, since a late face can be the first to have them.
 * Reading from disk only checks the size, loads the bytes and hands them to the same parser, which
 * is made anew for each text.
 */
#include "keystone/kvn_obj_file_reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace {

// One corner of a face: 0-based list positions, -1 when not given.
struct obj_corner {
    long v = -1;
    long vt = -1;
    long vn = -1;
};

// Collects the warning lines: the first ones by line number, the rest
// counted.
class obj_warnings {
public:
    void add(std::size_t line, const std::string& why) {
        // The count goes on past the limit so that text() can tell how many were dropped: 13
        // warnings give 10 lines and "3 further lines left out".
        if (++count_ > kvn_obj_file_reader::max_warning_lines) return;
        text_ += "line " + std::to_string(line) + ": " + why + "\n";
    }
    // Bypasses the count, so the line about the index cap shows even when the numbered warnings
    // are used up.
    void add_text(const std::string& line) { text_ += line + "\n"; }
    std::string text() const {
        std::string all = text_;
        if (count_ > kvn_obj_file_reader::max_warning_lines)
            all += std::to_string(count_ - kvn_obj_file_reader::max_warning_lines) + " further lines left out\n";
        if (!all.empty() && all.back() == '\n') all.pop_back();
        return all;
    }

private:
    std::string text_;
    std::size_t count_ = 0;
};

std::string_view obj_trim(std::string_view s) {
    // The carriage return is trimmed too, because run() splits at the newline alone and files with
    // CRLF line ends leave it on each line.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// The next blank-separated word of rest, which loses it.
std::string_view obj_next_word(std::string_view& rest) {
    rest = obj_trim(rest);
    const auto end = rest.find_first_of(" \t");
    const std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    return word;
}

// A whole word as a float; false when it is not one. Values that are not
// finite become 0 (still true) and set non_finite.
bool obj_parse_float(std::string_view word, float& value, bool& non_finite) {
    // std::from_chars does not accept a leading plus sign.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The number must fill the word, so "1.5x" fails instead of reading as 1.5. A value out of
    // float range, such as 1e99, also fails here; the test below is for words like "inf" and
    // "nan", which std::from_chars accepts.
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) return false;
    if (!std::isfinite(value)) {
        value = 0.0f;
        non_finite = true;
    }
    return true;
}

// Reads count floats of a "v", "vn" or "vt" line into out (extra words are
// ignored); false when one is missing or not a number.
bool obj_parse_floats(std::string_view rest, std::size_t count, std::vector<float>& out, bool& non_finite) {
    // Gathered here and appended in one go, so a bad line adds nothing and the list stays a
    // multiple of count long. The size divisions in parse_corner rely on that.
    std::array<float, 3> values{};
    for (std::size_t i = 0; i < count; ++i) {
        if (!obj_parse_float(obj_next_word(rest), values[i], non_finite)) return false;
    }
    out.insert(out.end(), values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count));
    return true;
}

// A reference word ("3", "-1") against a list of size entries: the 0-based
// position, or -1 when it is not a number or lies outside the list.
long obj_resolve(std::string_view word, std::size_t size) {
    long n = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() || n == 0) return -1;
    const long count = static_cast<long>(size);
    // With 5 entries, 2 gives position 1 and -1 gives 5 - 1 = 4, while -6 gives -1 and fails the
    // range test. 0 was turned down above, as references count from 1.
    const long position = n > 0 ? n - 1 : count + n;
    return position >= 0 && position < count ? position : -1;
}

class obj_parser {
public:
    kvn_obj_file_contents run(std::string_view text);

private:
    void parse_line(std::string_view line);
    void parse_face(std::string_view rest);
    bool parse_corner(std::string_view word, obj_corner& corner) const;
    void add_triangle(const obj_corner& a, const obj_corner& b, const obj_corner& c);
    std::uint32_t shape_vertex(const obj_corner& corner);
    void start_shape(std::string name);
    void finish_shape();
    void fill_missing_attributes();

    // These three lists run on across shapes, because references count through the whole file;
    // finish_shape must not clear them.
    std::vector<float> positions_;
    std::vector<float> normals_;
    std::vector<float> texcoords_;
    kvn_obj_file_contents out_;
    kvn_obj_shape shape_;
    // The shape's vertex of each reference triple, and whether it has a
    // normal and a texture coordinate of its own.
    std::map<std::tuple<long, long, long>, std::uint32_t> shape_vertices_;
    std::vector<bool> shape_has_normal_;
    std::vector<bool> shape_has_texcoord_;
    // Counts over all shapes, as the cap is for the whole model.
    std::size_t total_indices_ = 0;
    bool any_normals_ = false;
    bool any_texcoords_ = false;
    bool index_cap_reached_ = false;
    std::size_t line_number_ = 0;
    obj_warnings warnings_;
};

kvn_obj_file_contents obj_parser::run(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        // npos is the largest size value, so the minimum makes a last line without a newline end
        // at the end of the text.
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        ++line_number_;
        parse_line(text.substr(begin, end - begin));
        begin = end + 1;
    }
    // Closes the last shape, which no group line follows. It must run before the padding, since it
    // adds that shape to the output and updates the any_ flags that the padding reads.
    finish_shape();
    fill_missing_attributes();
    if (index_cap_reached_)
        warnings_.add_text("the model has more than " + std::to_string(kvn_obj_file_reader::max_indices) +
                           " triangle corners; the faces beyond them are left out");
    out_.message = warnings_.text();
    // Moves the result out, which leaves the parser fit for one run only.
    return std::move(out_);
}

void obj_parser::parse_line(std::string_view line) {
    std::string_view rest = line;
    const std::string_view keyword = obj_next_word(rest);
    if (keyword.empty() || keyword.front() == '#') return;
    bool non_finite = false;
    bool good = true;
    if (keyword == "v") {
        good = obj_parse_floats(rest, 3, positions_, non_finite);
    } else if (keyword == "vn") {
        good = obj_parse_floats(rest, 3, normals_, non_finite);
    } else if (keyword == "vt") {
        good = obj_parse_floats(rest, 2, texcoords_, non_finite);
    } else if (keyword == "f") {
        parse_face(rest);
    } else if (keyword == "o" || keyword == "g") {
        start_shape(std::string(obj_trim(rest)));
    } else if (keyword == "usemtl") {
        const std::string name(obj_trim(rest));
        bool known = false;
        // Compares with every name kept so far, so a material used by several groups is listed
        // once, at its first use.
        for (const kvn_obj_material& m : out_.materials) known = known || m.name == name;
        if (!known && !name.empty()) out_.materials.push_back({name});
    }
    if (!good) warnings_.add(line_number_, "\"" + std::string(keyword) + "\" needs numbers; the line is left out");
    if (non_finite) warnings_.add(line_number_, "a number that is not finite reads as 0");
}

// A part that is absent keeps -1 and is fine, but a part that is given and does not resolve fails
// the whole corner. In "3//2" the middle part is empty, so vt stays -1 and vn becomes 1 if the
// file has two normals by then.
bool obj_parser::parse_corner(std::string_view word, obj_corner& corner) const {
    const std::size_t slash1 = word.find('/');
    corner.v = obj_resolve(word.substr(0, slash1), positions_.size() / 3);
    if (corner.v < 0) return false;
    if (slash1 == std::string_view::npos) return true;
    const std::string_view after = word.substr(slash1 + 1);
    const std::size_t slash2 = after.find('/');
    const std::string_view vt = after.substr(0, slash2);
    if (!vt.empty() && (corner.vt = obj_resolve(vt, texcoords_.size() / 2)) < 0) return false;
    if (slash2 == std::string_view::npos) return true;
    const std::string_view vn = after.substr(slash2 + 1);
    if (!vn.empty() && (corner.vn = obj_resolve(vn, normals_.size() / 3)) < 0) return false;
    return true;
}

void obj_parser::parse_face(std::string_view rest) {
    // Every corner is resolved before a triangle is added, so a bad reference cannot leave half a
    // face in the shape.
    std::vector<obj_corner> corners;
    for (std::string_view word = obj_next_word(rest); !word.empty(); word = obj_next_word(rest)) {
        obj_corner corner;
        if (!parse_corner(word, corner)) {
            warnings_.add(line_number_, "the face refers to \"" + std::string(word) +
                                            "\", which is not in the lists read so far; the face is left out");
            return;
        }
        corners.push_back(corner);
    }
    if (corners.size() < 3) {
        warnings_.add(line_number_, "a face needs three corners; the face is left out");
        return;
    }
    // A polygon of n corners gives n - 2 triangles, so 5 corners need 9 indices; the corner test
    // above keeps the subtraction from wrapping. A face that would pass the cap is dropped whole,
    // and a smaller one after it may still fit.
    if (total_indices_ + 3 * (corners.size() - 2) > kvn_obj_file_reader::max_indices) {
        index_cap_reached_ = true;
        return;
    }
    // The fan turns around the first corner: a quad 0 1 2 3 becomes 0 1 2 and 0 2 3.
    for (std::size_t i = 1; i + 1 < corners.size(); ++i) add_triangle(corners[0], corners[i], corners[i + 1]);
}

void obj_parser::add_triangle(const obj_corner& a, const obj_corner& b, const obj_corner& c) {
    for (const obj_corner* corner : {&a, &b, &c}) shape_.mesh.indices.push_back(shape_vertex(*corner));
    total_indices_ += 3;
}

std::uint32_t obj_parser::shape_vertex(const obj_corner& corner) {
    // Corners share a vertex only when all three references match; one position used with two
    // normals makes two vertices.
    const auto key = std::make_tuple(corner.v, corner.vt, corner.vn);
    if (const auto found = shape_vertices_.find(key); found != shape_vertices_.end()) return found->second;
    // The map's size is the next free index, as each new key appends exactly one vertex to every
    // list. It is read before the key goes in.
    const auto index = static_cast<std::uint32_t>(shape_vertices_.size());
    shape_vertices_.emplace(key, index);
    kvn_obj_mesh& mesh = shape_.mesh;
    const auto v = static_cast<std::size_t>(corner.v);
    mesh.positions.insert(mesh.positions.end(), positions_.begin() + 3 * v, positions_.begin() + 3 * v + 3);
    const bool normal = corner.vn >= 0;
    const auto vn = static_cast<std::size_t>(normal ? corner.vn : 0);
    if (normal) mesh.normals.insert(mesh.normals.end(), normals_.begin() + 3 * vn, normals_.begin() + 3 * vn + 3);
    // Zeros hold the place, so that vertex i keeps its normal at 3 * i even when its neighbours
    // have one and it does not.
    if (!normal) mesh.normals.insert(mesh.normals.end(), 3, 0.0f);
    const bool texcoord = corner.vt >= 0;
    const auto vt = static_cast<std::size_t>(texcoord ? corner.vt : 0);
    if (texcoord)
        mesh.texcoords.insert(mesh.texcoords.end(), texcoords_.begin() + 2 * vt, texcoords_.begin() + 2 * vt + 2);
    if (!texcoord) mesh.texcoords.insert(mesh.texcoords.end(), 2, 0.0f);
    shape_has_normal_.push_back(normal);
    shape_has_texcoord_.push_back(texcoord);
    return index;
}

void obj_parser::start_shape(std::string name) {
    // Comes before the name is set: it stores the old shape under its own name and then resets
    // shape_.
    finish_shape();
    shape_.name = std::move(name);
}

// Keeps the shape when it has faces; its attribute lists stay only while
// some vertex had the attribute (the others are padded later).
void obj_parser::finish_shape() {
    // A shape without triangles is dropped, so a group line followed at once by another leaves no
    // empty shape.
    if (!shape_.mesh.indices.empty()) {
        bool normals = false;
        bool texcoords = false;
        for (bool b : shape_has_normal_) normals = normals || b;
        for (bool b : shape_has_texcoord_) texcoords = texcoords || b;
        if (!normals) shape_.mesh.normals.clear();
        if (!texcoords) shape_.mesh.texcoords.clear();
        any_normals_ = any_normals_ || normals;
        any_texcoords_ = any_texcoords_ || texcoords;
        out_.shapes.push_back(std::move(shape_));
    }
    // The reset and the cleared map make the next shape's indices start from 0 again; a vertex
    // shared with the last shape is stored anew.
    shape_ = kvn_obj_shape{};
    shape_vertices_.clear();
    shape_has_normal_.clear();
    shape_has_texcoord_.clear();
}

void obj_parser::fill_missing_attributes() {
    for (kvn_obj_shape& shape : out_.shapes) {
        const std::size_t vertices = shape.mesh.positions.size() / 3;
        // Testing for empty is enough, because within a shape the list is either full length or
        // cleared whole. A shape of 4 vertices without normals gets 12 zeros once some other shape
        // has one.
        if (any_normals_ && shape.mesh.normals.empty()) shape.mesh.normals.assign(3 * vertices, 0.0f);
        if (any_texcoords_ && shape.mesh.texcoords.empty()) shape.mesh.texcoords.assign(2 * vertices, 0.0f);
    }
}

}  // namespace

kvn_obj_file_contents kvn_obj_file_reader::parse(std::string_view text) { return obj_parser().run(text); }

kvn_obj_file_contents kvn_obj_file_reader::read(const std::string& path) {
    kvn_obj_file_contents failed;
    std::error_code error;
    const std::filesystem::path file(path);
    // The error_code form reports a missing file through error instead of throwing.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        failed.message = "the file cannot be read (" + error.message() + ")";
        return failed;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > max_file_bytes) {
        failed.message = "the file is larger than " + std::to_string(max_file_bytes) + " bytes";
        return failed;
    }
    // Binary mode keeps the bytes read equal to the size taken above; text mode on Windows would
    // shrink CRLF line ends and make the read fall short.
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    // A read that ends early sets the stream's fail state, so a file that shrank since its size
    // was taken is reported and not parsed with zero bytes at its end. An empty file passes and
    // gives no shapes and no message.
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(size))) {
        failed.message = "the file cannot be read";
        return failed;
    }
    return parse(text);
}
