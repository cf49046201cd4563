// A cue grid's element in the playlist file: its columns of cell elements
// and its cue comments.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include <wx/strconv.h>

#include "foundation/math/kvn_color.h"
#include "foundation/report/kvn_report.h"
#include "foundation/text/kvn_number_text.h"
#include "playlist/grid/kvn_playlistcontainer.h"

namespace {
// Writes a cue grid as one element and reads such an element back, either over the whole grid or
// as a block at a given cell. The element holds a column element for each column, with its cells
// as children, followed by one comment element for each cue. Nothing in it records positions: they
// follow from the order of the elements, so writer and reader must walk columns and cues in the
// same order. On reading, element_extent measures the block first, load_xml grows the grid once to
// fit, and then the cells and comments are filled in.
constexpr const char* grid_element_name = "KovantaPlaylistContainerVersion2";
constexpr const char* column_element_name = "PlaylistContainerCol";
constexpr const char* comment_element_name = "PlaylistContainerRowComment";

// Comments are UTF-8; files of older systems hold Windows-1252 bytes.
wxString grid_comment_text(const char* bytes) {
    if (!bytes || !*bytes) return {};
    // The test comes first because FromUTF8 gives an empty string for bytes that are not valid
    // UTF-8. A lone byte E9 fails it and is read as "é" from Windows-1252.
    if (kvn_number_text::is_valid_utf8(bytes)) return wxString::FromUTF8(bytes);
    return wxString(bytes, wxCSConv("windows-1252"));
}

// The number of cell elements of a column element.
std::uint32_t grid_cells_in(const TiXmlElement& column) {
    std::uint32_t cells = 0;
    // Children count whatever their name, just as load_xml makes a cell from each of them.
    for (const TiXmlElement* cell = column.FirstChildElement(); cell; cell = cell->NextSiblingElement()) ++cells;
    return cells;
}
}  // namespace

// Builds the whole element before linking it to the parent. If a null cell throws on the way, the
// unique pointers free what was built and the parent is left untouched.
void kvn_playlistcontainer::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    auto element = std::make_unique<TiXmlElement>(grid_element_name);
    for (const auto& cells : columns) {
        auto column = std::make_unique<TiXmlElement>(column_element_name);
        for (const auto& cell : cells) {
            if (!cell) throw std::runtime_error("Null pointer");
            cell->store_xml(column.get());
        }
        // LinkEndChild takes ownership, hence the release.
        element->LinkEndChild(column.release());
    }
    for (const auto& comment : cue_comments) {
        auto row = std::make_unique<TiXmlElement>(comment_element_name);
        // A null comment is still written, with empty attributes; leaving it out would shift the
        // later comments up by one cue.
        row->SetAttribute("RowComment", comment ? comment->get_text().utf8_string() : std::string());
        row->SetAttribute("RowColor", comment ? color_to_string(comment->row_color) : std::string());
        element->LinkEndChild(row.release());
    }
    parent->LinkEndChild(element.release());
}

// Gives the column and cue counts the grid needs for the element, not the element's own size. Two
// columns of 4 cells placed at column 2, cue 3 give {4, 7}. A column without cells counts for the
// width but not for the height, and an element without columns gives {0, 0}. A negative
// start_column means the whole grid, and start_cue is then ignored.
std::pair<std::uint64_t, std::uint64_t> kvn_playlistcontainer::element_extent(const TiXmlElement& element,
                                                                              std::int32_t start_column,
                                                                              std::int32_t start_cue) {
    const bool whole_grid = start_column < 0;
    const std::uint64_t first_column = whole_grid ? 0u : static_cast<std::uint64_t>(start_column);
    const std::uint64_t first_cue = whole_grid ? 0u : static_cast<std::uint64_t>(std::max(start_cue, 0));
    std::uint64_t columns_asked = 0;
    std::uint64_t cues_asked = 0;
    std::uint64_t column_index = first_column;
    for (const TiXmlElement* column = element.FirstChildElement(column_element_name); column;
         column = column->NextSiblingElement(column_element_name), ++column_index) {
        columns_asked = column_index + 1;
        if (const std::uint32_t cells = grid_cells_in(*column)) cues_asked = std::max(cues_asked, first_cue + cells);
    }
    return {columns_asked, cues_asked};
}

// Reads an element into the grid with its first cell at the start position; a negative
// start_column means the whole grid, which is cleared first. Cells outside the block keep their
// content, and the grid may grow but does not shrink.
void kvn_playlistcontainer::load_xml(const TiXmlElement* element, std::int32_t start_column, std::int32_t start_cue) {
    if (!element) return;
    const bool whole_grid = start_column < 0;
    if (whole_grid) clear();
    const auto first_column = static_cast<std::uint32_t>(whole_grid ? 0 : start_column);
    const auto first_cue = static_cast<std::uint32_t>(whole_grid ? 0 : std::max(start_cue, 0));

    // The grid grows once to hold the element's rectangle.
    const auto [columns_asked, cues_asked] = element_extent(*element, start_column, start_cue);
    const std::uint64_t columns_needed = std::max<std::uint64_t>(column_count(), columns_asked);
    const std::uint64_t cues_needed = std::max<std::uint64_t>(cue_count(), cues_asked);
    if (columns_needed > column_count() || cues_needed > cue_count()) {
        resize(static_cast<std::int64_t>(columns_needed), static_cast<std::int64_t>(cues_needed));
    }

    std::uint32_t column_index = first_column;
    for (const TiXmlElement* column = element->FirstChildElement(column_element_name); column;
         column = column->NextSiblingElement(column_element_name), ++column_index) {
        std::uint32_t cue = first_cue;
        for (const TiXmlElement* cell = column->FirstChildElement(); cell; cell = cell->NextSiblingElement(), ++cue) {
            // A cell element without a Type attribute keeps the 0 and becomes a cell of the type
            // clear() uses.
            int type = 0;
            cell->QueryIntAttribute("Type", &type);
            const kvn_wptr<kvn_playlistitem> made = set_new_item(kvn_pack_position(column_index, cue), type);
            // When no cell was made its content is dropped, but the cue still advances, so the
            // cells after it land where they belong.
            if (made) made->load_xml(cell, load_mode);
        }
    }

    // Comments start at the block's first cue, beside the cells they were saved with. Surplus ones
    // are dropped with a warning, and missing ones leave the grid's comments as they are.
    std::size_t comment_index = first_cue;
    for (const TiXmlElement* row = element->FirstChildElement(comment_element_name); row;
         row = row->NextSiblingElement(comment_element_name), ++comment_index) {
        if (comment_index >= cue_comments.size()) {
            KVN_ERROR("PL009: Playlist load warning. Cue and cue comment count differ. Not all comments were loaded.");
            break;
        }
        kvn_playlistcuecomment& comment = *cue_comments[comment_index];
        comment.set_text(grid_comment_text(row->Attribute("RowComment")));
        // Set before parsing, so a row without a RowColor attribute gets the default colour.
        kvn_color color = kvn_playlistcuecomment::default_row_color;
        if (const char* text = row->Attribute("RowColor")) parse_color_components(text, color);
        comment.row_color = color;
    }

    select_position(kvn_pack_position(0, 0));
    if (const kvn_wptr<kvn_widget> notified = get_target()) {
        notified->receive_notification(
            t_widget_notification{static_cast<float>(get_target_index()), 0.0f, 0.0f, cue_pointer_moved});
    }
}
