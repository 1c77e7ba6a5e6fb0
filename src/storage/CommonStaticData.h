#pragma once
// The rail framework's static helpers: text and picture files in the private data folder, cutting values out
// of names, and switching buttons together with their message relays.
#include "engine/core/Ref.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class Texture2D;
class Button;
} // namespace engine

namespace Ardent::RailKit {

class CommonStaticData {
  public:
    /// Kept for the created-track players' data; the grids use their own cell counts.
    static constexpr int totaalNumberOfTrackParts = 120;

    // ---- text files. Every file lies directly in the data folder; a name the store refuses (see
    // isAcceptedFileName) is never written and reads as a file that does not exist.

    /// Writes the lines, each followed by a line feed, as the whole content of the file. The old file is
    /// replaced in one step; a failed write throws std::filesystem::filesystem_error and keeps the old file.
    static void saveStringList(const std::vector<std::string>& dataList, const std::string& fileName);
    /// Writes `val` and a line feed as the whole content of the file, replacing it in one step.
    static void saveStringToFile(const std::string& fileName, const std::string& val);
    /// The lines of the file without their line ends; throws std::filesystem::filesystem_error
    /// (no_such_file_or_directory) when the file does not exist.
    static std::vector<std::string> getStringList(const std::string& fileName);
    /// The whole text of the file, line ends included; throws like getStringList for a missing file.
    static std::string readOneLineFromFile(const std::string& fileName);
    static bool _fileExists(const std::string& fileName);
    /// Deletes the file; a missing file is not an error.
    static void deleteFile(const std::string& fileName);
    /// Full paths ("folder/name") of the files of the data folder, in the order the file system lists them.
    static std::vector<std::string> getAllDirFiles();

    // ---- pictures: the file is the name followed by ".png".
    static void saveTexure(const std::string& _name, const std::vector<std::uint8_t>& data);
    static void saveTexure(const std::string& _name, const engine::Texture2D& data);
    /// Largest picture getTextureFromFile decodes: a side of this many pixels (16 MB of pixels at most).
    /// Layout pictures are a few hundred pixels wide.
    static constexpr int kMaxPictureSide = 2048;
    /// Largest picture file getTextureFromFile reads.
    static constexpr std::uintmax_t kMaxPictureFileBytes = 16u << 20;
    /// The picture `_fileName` + ".png" decoded into a new texture, or nullptr if there is no such file or it
    /// is no readable PNG or larger than the limits above (with a log line).
    static std::shared_ptr<engine::Texture2D> getTextureFromFile(const std::string& _fileName);

    // ---- texts.
    /// The text between the first `first` and the first `second`; a character that is missing counts as
    /// standing at index 0. Throws std::out_of_range when `second` stands before `first`.
    static std::string getValueBetweenChar(char first, char second, const std::string& completeString);
    /// Keeps the ASCII digits and letters only, in order.
    static std::string RemoveNonAlphanumeric(const std::string& text);

    // ---- buttons.
    /// Sets the button's interactable flag and enables or disables its message relay to match.
    static void setButton(engine::GameObject* go, bool wantActive);
    static void setButtonList(const std::vector<engine::Button*>& go, bool wantActive);

    // ---- the store's own rules.
    /// False for names that could reach outside the data folder or cannot be a plain file name there: empty
    /// names, names with "/" or "\", names of dots only, names with control characters, and the store's
    /// scratch names.
    static bool isAcceptedFileName(std::string_view name);
    /// Splits a text into lines at line feed, carriage return or both; a final line end adds no empty line.
    static std::vector<std::string> splitLines(std::string_view text);
    /// The path of a file of the data folder.
    static std::filesystem::path filePath(const std::string& fileName);
};

} // namespace Ardent::RailKit
