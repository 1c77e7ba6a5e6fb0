// The picture helpers of CommonStaticData, on the engine's textures.
#include "storage/CommonStaticData.h"

#include "engine/Log.h"
#include "engine/render/Texture2D.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace Ardent::RailKit {

void CommonStaticData::saveTexure(const std::string& _name, const engine::Texture2D& data) {
    saveTexure(_name, data.encodePNG());
}

std::shared_ptr<engine::Texture2D> CommonStaticData::getTextureFromFile(const std::string& _fileName) {
    const std::string file = _fileName + ".png";
    if (!isAcceptedFileName(_fileName) || !_fileExists(file)) return nullptr;
    // A picture from the data folder may come from anywhere: one far larger than any layout picture is
    // refused before it is read or decoded, so a folder of them cannot use up the memory.
    std::error_code ec;
    const auto bytesOnDisk = std::filesystem::file_size(filePath(file), ec);
    if (ec || bytesOnDisk > kMaxPictureFileBytes) {
        engine::logf("CommonStaticData: ", file, " is larger than a layout picture may be (",
                     kMaxPictureFileBytes, " bytes); not shown");
        return nullptr;
    }
    std::ifstream in(filePath(file), std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto size = engine::Texture2D::pngSize(bytes);
    if (!size) {
        engine::logf("CommonStaticData: ", file, " is not a readable PNG picture");
        return nullptr;
    }
    if (size->first > kMaxPictureSide || size->second > kMaxPictureSide) {
        engine::logf("CommonStaticData: ", file, " is ", size->first, " x ", size->second,
                     " pixels, larger than a layout picture may be (", kMaxPictureSide, " x ",
                     kMaxPictureSide, "); not shown");
        return nullptr;
    }
    auto texture = engine::Texture2D::decodePNG(bytes);
    if (!texture) {
        engine::logf("CommonStaticData: ", file, " is not a readable PNG picture");
        return nullptr;
    }
    texture->name = _fileName;
    return texture;
}

} // namespace Ardent::RailKit
