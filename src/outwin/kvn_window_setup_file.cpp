/*
 * Moves window set-up documents between memory and disk, logging each failure and returning false
 * for it. Writing prints the document into an atomic file writer and commits as the last step.
 * Reading passes through stages that can each refuse: the size, the raw bytes, a check of the
 * text, the parse into a local document and the search for the general element. The caller's
 * document is assigned only after the last of them.
 */
#include "outwin/kvn_window_setup_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "foundation/report/kvn_report.h"
#include "foundation/xml/kvn_xml_precheck.h"
#include "outwin/kvn_window_setup_xml.h"
#include "platform/kvn_atomic_file_writer.h"

namespace {

void report(const std::string& what, const std::filesystem::path& path) {
    KVN_ERROR("S030: " + what + ": " + path.string());
}

// The whole file when it exists and is not too large; otherwise reported.
bool read_setup_bytes(const std::filesystem::path& path, std::string& bytes) {
    std::error_code error;
    // With the error_code argument file_size does not throw, so a missing file ends in the report
    // below like any other failure.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        report("Cannot read window setup file (" + error.message() + ")", path);
        return false;
    }
    if (size > kvn_window_setup_file_max_bytes) {
        report("Window setup file is too large", path);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A stream that could not be opened has its fail bit set but not its bad bit, so bad() alone
    // would let it pass as an empty file.
    if (in.bad() || !in.is_open()) {
        report("Cannot read window setup file", path);
        return false;
    }
    return true;
}

}  // namespace

bool kvn_write_window_setup_file(const TiXmlDocument& document, const std::filesystem::path& path) {
    kvn_atomic_file_writer writer(path);
    if (!writer.stream()) {
        report("Cannot write window setup file", path);
        return false;
    }
    // The printer writes nothing when the document is empty; a set-up file
    // always holds its element, so printing it is the whole write.
    document.Print(writer.stream(), 0);
    // Print returns no result, so a failed write shows only in the stream's error flag. The flag
    // is tested first: when it is set, commit is not called.
    if (std::ferror(writer.stream()) != 0 || !writer.commit()) {
        report("Cannot write window setup file", path);
        return false;
    }
    return true;
}

bool kvn_read_window_setup_file(const std::filesystem::path& path, TiXmlDocument& document) {
    std::string bytes;
    if (!read_setup_bytes(path, bytes)) return false;
    // The parser must never see text that would exhaust the stack.
    if (const std::string refusal = kvn_xml_precheck::refusal(bytes, kvn_window_setup_file_max_bytes);
        !refusal.empty()) {
        report("Window setup file is not readable XML (" + refusal + ")", path);
        return false;
    }
    TiXmlDocument parsed;
    parsed.Parse(bytes.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (parsed.Error()) {
        report(std::string("Window setup file is not readable XML (") + parsed.ErrorDesc() + ")", path);
        return false;
    }
    if (!kvn_find_setup_general(parsed)) {
        report("Window setup file holds no window setup", path);
        return false;
    }
    document = parsed;
    return true;
}
