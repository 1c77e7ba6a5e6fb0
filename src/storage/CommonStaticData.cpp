/*
 * Keeps text lines, raw texts and picture bytes as plain files directly in the data folder. Writes
 * run through writeFile, which checks the name, clears leftover scratch files and swaps the new
 * content in as one step; reads run through readFile, which turns a refused or missing name into
 * the same exception. isAcceptedFileName is the shared gate for writing, reading, deleting and
 * listing. filePath does not check anything itself, so a caller has to pass the gate before using
 * the path it returns.
 */
#include "storage/CommonStaticData.h"

#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "kit/NameFields.h"
#include "storage/AtomicFile.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace Ardent::RailKit {
namespace {

namespace fs = std::filesystem;

// Control characters would break the one-line log entry that names the file.
std::string printable(std::string_view name) {
    return NameFields::printable(name);
}

// Refused names end here as well as missing ones, so the name may hold control characters and is
// made printable first.
[[noreturn]] void notFound(const std::string& fileName) {
    throw fs::filesystem_error("no such file in the data folder", fs::path(printable(fileName)),
                               std::make_error_code(std::errc::no_such_file_or_directory));
}

// Scratch files left by saves that were cut short go the first time a run uses its data folder.
void sweepOnce() {
    // Holds the folder swept last, so switching to another data folder brings a new sweep. It is
    // set before the sweep starts, which limits the sweep to one attempt per switch.
    static fs::path swept;
    const fs::path& folder = engine::DataFolder::path();
    if (swept == folder) return;
    swept = folder;
    if (int n = sweepScratchFiles(folder); n > 0)
        engine::logf("CommonStaticData: removed ", n, " scratch file(s) left by saves that were cut short");
}

// `givenName` is what the caller passed; pictures add ".png" to it, and both must be acceptable.
void writeFile(const std::string& givenName, const std::string& fileName, std::string_view bytes) {
    // Testing only the final name is not enough: ".." is refused, but with ".png" added it becomes
    // "...png", which passes the dots-only test.
    if (!CommonStaticData::isAcceptedFileName(givenName) || !CommonStaticData::isAcceptedFileName(fileName)) {
        engine::logf("CommonStaticData: refused the file name \"", printable(givenName),
                     "\"; nothing written");
        // A refusal returns normally, so the caller gets no exception and the log entry is the
        // only sign of it.
        return;
    }
    sweepOnce();
    replaceFileAtomically(CommonStaticData::filePath(fileName), bytes);
}

std::string readFile(const std::string& fileName) {
    // The test also turns away folders, since _fileExists accepts nothing but regular files.
    if (!CommonStaticData::_fileExists(fileName)) notFound(fileName);
    fs::path p = CommonStaticData::filePath(fileName);
    std::ifstream in(p, std::ios::binary);
    if (!in) throw fs::filesystem_error("cannot open", p, std::error_code(errno, std::generic_category()));
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw fs::filesystem_error("cannot read", p, std::make_error_code(std::errc::io_error));
    // Files written elsewhere may start with a byte-order mark; it is not part of the text.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

} // namespace

bool CommonStaticData::isAcceptedFileName(std::string_view name) {
    if (name.empty()) return false;
    // Covers ".", ".." and longer runs of dots, while a name such as "..a" passes.
    if (name.find_first_not_of('.') == std::string_view::npos) return false;
    // The bytes are read as unsigned because UTF-8 bytes from 0x80 up could otherwise be negative,
    // fall below 0x20 and be refused as control characters.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    if (name.ends_with(kScratchSuffix)) return false;
    return true;
}

fs::path CommonStaticData::filePath(const std::string& fileName) {
    return fs::path(engine::DataFolder::path().string() + "/" + fileName);
}

// Empty lines in the middle are kept: "a\r\n\nb\n" gives "a", "" and "b". The pair "\r\n" is
// skipped as one line end, and the loop stops once start reaches the size.
std::vector<std::string> CommonStaticData::splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

void CommonStaticData::saveStringList(const std::vector<std::string>& dataList, const std::string& fileName) {
    std::string text;
    // An element that itself holds a line end comes back from getStringList as several lines.
    for (const std::string& line : dataList) {
        text += line;
        text += '\n';
    }
    writeFile(fileName, fileName, text);
}

void CommonStaticData::saveStringToFile(const std::string& fileName, const std::string& val) {
    writeFile(fileName, fileName, val + "\n");
}

std::vector<std::string> CommonStaticData::getStringList(const std::string& fileName) {
    return splitLines(readFile(fileName));
}

std::string CommonStaticData::readOneLineFromFile(const std::string& fileName) {
    return readFile(fileName);
}

bool CommonStaticData::_fileExists(const std::string& fileName) {
    if (!isAcceptedFileName(fileName)) return false;
    std::error_code ec;
    // With the error code overload a failed lookup counts as "does not exist" instead of throwing.
    return fs::is_regular_file(filePath(fileName), ec);
}

void CommonStaticData::deleteFile(const std::string& fileName) {
    if (!isAcceptedFileName(fileName)) return;
    fs::path p = filePath(fileName);
    // A missing file is recognised by the result of unlink rather than by a test beforehand, so a
    // file that vanishes in between is no error either. A symbolic link is removed itself, not its
    // target.
    if (::unlink(p.c_str()) != 0 && errno != ENOENT)
        throw fs::filesystem_error("cannot delete", p, std::error_code(errno, std::generic_category()));
}

std::vector<std::string> CommonStaticData::getAllDirFiles() {
    std::vector<std::string> out;
    // Sweeping comes before the listing, so the folder is not being cleared while the iterator
    // walks through it.
    sweepOnce();
    const std::string folder = engine::DataFolder::path().string();
    for (const fs::directory_entry& e : fs::directory_iterator(engine::DataFolder::path())) {
        std::error_code ec;
        if (!e.is_regular_file(ec)) continue;
        std::string name = e.path().filename().string();
        // Scratch files of a save cut short, and names no store operation could reach, are not the store's.
        if (!isAcceptedFileName(name)) continue;
        out.push_back(folder + "/" + name);
    }
    return out;
}

void CommonStaticData::saveTexure(const std::string& _name, const std::vector<std::uint8_t>& data) {
    writeFile(_name, _name + ".png",
              std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::string CommonStaticData::getValueBetweenChar(char first, char second,
                                                  const std::string& completeString) {
    return NameFields::valueBetween(first, second, completeString);
}

std::string CommonStaticData::RemoveNonAlphanumeric(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Plain ranges are used instead of isalnum, so the result does not depend on the locale and
    // bytes of non-ASCII letters are dropped: "Tr-2_a" becomes "Tr2a".
    for (char c : text)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
    return out;
}

} // namespace Ardent::RailKit
