// The picture helpers of CommonStaticData, on the engine's textures.
#include "storage/CommonStaticData.h"

#include "engine/Log.h"
#include "engine/render/Texture2D.h"

#include <fstream>
#include <iterator>

namespace Ardent::RailKit {

void CommonStaticData::saveTexure(const std::string& _name, const engine::Texture2D& data) {
    saveTexure(_name, data.encodePNG());
}

std::shared_ptr<engine::Texture2D> CommonStaticData::getTextureFromFile(const std::string& _fileName) {
    const std::string file = _fileName + ".png";
    if (!isAcceptedFileName(_fileName) || !_fileExists(file)) return nullptr;
    std::ifstream in(filePath(file), std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto texture = engine::Texture2D::decodePNG(bytes);
    if (!texture) {
        engine::logf("CommonStaticData: ", file, " is not a readable PNG picture");
        return nullptr;
    }
    texture->name = _fileName;
    return texture;
}

} // namespace Ardent::RailKit
