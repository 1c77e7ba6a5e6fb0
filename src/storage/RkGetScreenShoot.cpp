/*
 * Releasing J makes Update build a name from the screen size, suffix, scene and counter, and save
 * the picture if the store accepts that name. Start has to run first, as it takes the scene's name
 * and zeroes the counter, replacing any values set before.
 */
#include "storage/RkGetScreenShoot.h"

#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "storage/CommonStaticData.h"

namespace Ardent::RailKit {

SY_COMPONENT(RkGetScreenShoot);

void RkGetScreenShoot::declare(engine::TypeBuilder<RkGetScreenShoot>& t) {
    t.field("levelName", &RkGetScreenShoot::levelName)
        .field("progr", &RkGetScreenShoot::progr)
        .field("suffix", &RkGetScreenShoot::suffix);
}

// An empty suffix leaves two underscores: "_Screenshot_1920_1080__level_1_0.png".
std::string RkGetScreenShoot::captureFileName() const {
    return std::string(kFilePrefix) + std::to_string(engine::Screen::width()) + "_" +
           std::to_string(engine::Screen::height()) + "_" + suffix + "_" + levelName + "_" +
           std::to_string(progr) + ".png";
}

void RkGetScreenShoot::Start() {
    progr = 0;
    levelName = engine::Engine::get().activeScene().name();
}

void RkGetScreenShoot::Update() {
    if (!engine::Input::getKeyUp(engine::Key::J)) return;
    std::string file = captureFileName();
    // The picture lands directly in the data folder, like every file of the store.
    if (CommonStaticData::isAcceptedFileName(file))
        engine::ScreenCapture::captureToPNG(CommonStaticData::filePath(file).string());
    else
        engine::logf("RkGetScreenShoot: refused the file name \"", file, "\"");
    // Refused names count too.
    ++progr;
}

} // namespace Ardent::RailKit
