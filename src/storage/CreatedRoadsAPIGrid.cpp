// The parts of CreatedRoadsAPI that touch scene objects: the grid loader and the option toggles.
#include "storage/CreatedRoadsAPI.h"

#include "engine/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "kit/Names.h"
#include "kit/RkDragHandler.h"
#include "kit/RkOnCreateBaseController.h"
#include "storage/CommonStaticData.h"

#include <stdexcept>

namespace Ardent::RailKit {
namespace {

using Type = CreatedRoadsAPI::TrackTypeAPI;
using engine::GameObject;

// Logs before throwing, so the file and line stay on record even where a caller swallows the
// exception. As it never returns, readCell and needCell can go on after the call as if the check
// had passed.
[[noreturn]] void failAtLine(const std::string& file, int number, const std::string& why) {
    std::string msg =
        "CreatedRoadsAPI: " + file + " line " + std::to_string(number) + " is not a layout line: " + why;
    engine::log(msg);
    throw std::out_of_range(msg);
}

// One layout line together with its scene cell. `object` stays null when the scene has no such
// cell; that becomes an error only once needCell is asked for it.
struct Cell {
    std::string index;
    std::string part;
    GameObject* object = nullptr;
};

// Takes the line apart and finds its cell; a line outside the format ends the load here.
Cell readCell(const std::string& file, int number, const std::string& line, const std::string& prefix) {
    Cell c;
    try {
        CreatedRoadsAPI::LayoutLine l = CreatedRoadsAPI::readLayoutLine(line, false);
        c.index = l.cellIndex;
        c.part = l.partName;
    } catch (const std::out_of_range& e) {
        // Replaces the plain parse exception by one of the same type that also names the file and
        // line, so callers catch std::out_of_range either way.
        failAtLine(file, number, e.what());
    }
    // With the prefix "base" and the index "12" this looks for "base(12)". A miss is not reported
    // here, because the line may name a part the palette does not hold, and then no cell is
    // needed.
    c.object = GameObject::find(prefix + "(" + c.index + ")");
    return c;
}

// Called only after a palette match, so a line whose part matches nothing passes without a
// complaint about its cell.
GameObject* needCell(const Cell& c, const std::string& file, int number, const std::string& prefix) {
    if (!c.object) failAtLine(file, number, "the grid has no cell " + prefix + "(" + c.index + ")");
    return c.object;
}

// Rail-and-road pictures live in their own folder; the other types name the resource directly.
void showPart(GameObject* cell, const std::string& part, Type type) {
    // A part "curve" loads "RailAndRoadImages/curve" for rail-and-road and plain "curve" for the
    // other types.
    std::string path = type == Type::RailAndRoad ? CreatedRoadsAPI::railAndRoadImagesFolder + part : part;
    std::shared_ptr<engine::Sprite> picture = engine::Resources::load<engine::Sprite>(path);
    // The sprite renderer wins when a cell has both components; the image is tried only without
    // one. A cell with neither is left unchanged.
    if (auto* r = cell->getComponent<engine::SpriteRenderer>())
        r->sprite = picture;
    else if (auto* img = cell->getComponent<engine::Image>())
        img->sprite = picture;
}

// Scale and box size belong together: the pairs used are 1 with 5.12 and 2 with 2.56, and both
// multiply to 5.12. Change one number and the other has to follow to keep that product. A cell
// without a box collider only gets the scale.
void fitCell(GameObject* cell, float scale, float boxSize) {
    cell->transform().setLocalScale(engine::Vec3(scale));
    if (auto* box = cell->getComponent<engine::BoxCollider2D>()) box->setSize(engine::Vec2(boxSize));
}

// Palette entries are matched by texture name, not by sprite. A missing sprite or texture counts
// as no match, so half-filled palette entries are passed over.
bool textureNamed(const std::shared_ptr<engine::Sprite>& s, const std::string& name) {
    return s && s->texture && s->texture->name == name;
}

} // namespace

// For each line the palette is searched for the part, and a match either hangs a copy of the
// palette object in the cell (`isReceiverImage`) or changes the cell's own picture.
// `isDropReceiver` matters only in the first case. Each line is applied before the next is read,
// which is why an exception leaves the earlier ones in place.
void CreatedRoadsAPI::createTrackImagesFromFile(const std::string& fileName,
                                                const std::vector<GameObject*>& toDragImgList,
                                                const std::string& receiverSlotContainerNamePrefix,
                                                bool isDropReceiver, char, bool isReceiverImage,
                                                TrackTypeAPI type) {
    int number = 0;
    for (const std::string& line : CommonStaticData::getStringList(fileName)) {
        ++number;
        Cell c = readCell(fileName, number, line, receiverSlotContainerNamePrefix);
        for (GameObject* item : toDragImgList) {
            if (!item) continue;
            auto* image = item->getComponent<engine::Image>();
            if (!image || !textureNamed(image->sprite, c.part)) continue;
            GameObject* cell = needCell(c, fileName, number, receiverSlotContainerNamePrefix);
            if (isReceiverImage) {
                // A copy of the palette picture sits in the cell as if it had been dropped there.
                GameObject* copy = engine::instantiate(item, item->transform().position(),
                                                       item->transform().rotation(), cell);
                // The copy carries the cell's index, so the one in cell 12 ends in "(12)".
                copy->setName(std::string(Names::kPropImage) + "(" + c.index + ")");
                copy->transform().setLocalScale(engine::Vec3(1.0f));
                if (isDropReceiver)
                    if (auto* drag = copy->getComponent<RkDragHandler>()) drag->renewImage = false;
                // One copy per line, even when two palette objects share a texture name. The
                // picture branch below has no such stop, as a second match only sets the same
                // values again.
                break;
            }
            // The picture is loaded anew by its name; the palette entry only proves that the part
            // is known.
            showPart(cell, c.part, type);
            if (auto* base = cell->getComponent<RkOnCreateBaseController>()) base->isEmpty = false;
            switch (type) {
            case Type::RedAndYellowRaceTrack:
            case Type::KartTrack:
                fitCell(cell, 1.0f, 5.12f);
                break;
            case Type::SimpleCityRoad:
            case Type::HQDRoad:
                fitCell(cell, 2.0f, 2.56f);
                break;
            // Rail-and-road cells, and those of type Null, keep the scale and collider they
            // already have.
            default:
                break;
            }
        }
    }
}

// Unlike the overload for palette objects, this one makes no copies, does not touch `isEmpty`, and
// sizes the cells of every type: city and HQD roads at 2 with 2.56, all others, rail-and-road
// included, at 1 with 5.12.
void CreatedRoadsAPI::createTrackImagesFromFile(
    const std::string& fileName, const std::vector<std::shared_ptr<engine::Sprite>>& toDragImgList,
    const std::string& receiverSlotContainerNamePrefix, bool, char, bool isReceiverImage, TrackTypeAPI type) {
    int number = 0;
    for (const std::string& line : CommonStaticData::getStringList(fileName)) {
        ++number;
        Cell c = readCell(fileName, number, line, receiverSlotContainerNamePrefix);
        // Comes after readCell on purpose of order: with receiver images nothing is placed, yet a
        // line outside the format still throws.
        if (isReceiverImage) continue;
        for (const auto& picture : toDragImgList) {
            if (!textureNamed(picture, c.part)) continue;
            GameObject* cell = needCell(c, fileName, number, receiverSlotContainerNamePrefix);
            showPart(cell, c.part, type);
            if (type == Type::SimpleCityRoad || type == Type::HQDRoad)
                fitCell(cell, 2.0f, 2.56f);
            else
                fitCell(cell, 1.0f, 5.12f);
        }
    }
}

std::vector<CreatedRoadsAPI::UnreadLine>
CreatedRoadsAPI::loadTrackImagesKeepingUnread(const std::string& fileName,
                                              const std::vector<GameObject*>& palette) {
    std::vector<UnreadLine> unread;
    int number = 0;
    for (const std::string& line : CommonStaticData::getStringList(fileName)) {
        ++number;
        LayoutLine l;
        try {
            l = readLayoutLine(line, false);
        } catch (const std::out_of_range& e) {
            unread.push_back({number, line, "it is not a layout line"});
            continue;
        }
        // Only the index and ")" are added here, so the constant has to bring the opening bracket
        // itself.
        GameObject* cell = GameObject::find(std::string(Names::kGridCellPrefix) + l.cellIndex + ")");
        if (!cell) {
            unread.push_back(
                {number, line,
                 "the grid has no cell " + std::string(Names::kGridCellPrefix) + l.cellIndex + ")"});
            continue;
        }
        // Still false after the whole palette means that no entry has this part's texture, and the
        // cell was not touched.
        bool shown = false;
        for (GameObject* item : palette) {
            auto* image = item ? item->getComponent<engine::Image>() : nullptr;
            if (!image || !textureNamed(image->sprite, l.partName)) continue;
            showPart(cell, l.partName, Type::RailAndRoad);
            if (auto* base = cell->getComponent<RkOnCreateBaseController>()) base->isEmpty = false;
            shown = true;
        }
        if (!shown) unread.push_back({number, line, "there is no part \"" + l.partName + "\""});
    }
    // Logs the full text of each unread line as well, so it can be found again even if the caller
    // drops the result.
    for (const UnreadLine& u : unread)
        engine::logf("CreatedRoadsAPI: ", fileName, " line ", u.number, " was not loaded: ", u.why, ": ",
                     u.text);
    return unread;
}

// ---------------------------------------------------------------- toggles

namespace {
// With a file present, toggles are only ever switched on: one whose key is not stored keeps the
// state it had. Keys must equal a whole line, so "lightOnLamp" does not switch on the toggle for
// "lamp". Null toggles are skipped.
void switchOnStored(const std::string& fileName,
                    std::initializer_list<std::pair<engine::Toggle*, const char*>> toggles) {
    if (!CommonStaticData::_fileExists(fileName)) {
        for (auto& [t, key] : toggles)
            if (t) t->setIsOn(false);
        return;
    }
    std::vector<std::string> lines = CommonStaticData::getStringList(fileName);
    for (auto& [t, key] : toggles)
        if (t && std::find(lines.begin(), lines.end(), key) != lines.end()) t->setIsOn(true);
}
} // namespace

// The name is appended to the prefix as it stands, "Oval" giving "trackExtraProps_Oval", so it
// must be the bare track name. The versions with bool outputs also take a full file name.
void CreatedRoadsAPI::setExtraComponentOnTrackRace(engine::Toggle* t_lightOnLamps, engine::Toggle* t_lamps,
                                                   engine::Toggle* t_fences, engine::Toggle* t_tires,
                                                   const std::string& trackName) {
    switchOnStored(namePrefixExtraComponentOnRedAndYellowRaceTrack + trackName,
                   {{t_fences, kOptionFences},
                    {t_lamps, kOptionLamp},
                    {t_lightOnLamps, kOptionLightOnLamp},
                    {t_tires, kOptionTires}});
}

// Pairs each toggle with its stored key; a swapped pair would compile and switch the wrong option.
void CreatedRoadsAPI::setExtraComponentOnHQDRoad(engine::Toggle* t_lamps, engine::Toggle* t_props,
                                                 engine::Toggle* t_trafficLights,
                                                 const std::string& trackName) {
    switchOnStored(
        namePrefixExtraComponentOnHQDRoad + trackName,
        {{t_lamps, kOptionHQDLamps}, {t_props, kOptionHQDProps}, {t_trafficLights, kOptionHQDTrafficLights}});
}

// The pairs are in another order than the parameters, which is harmless because each toggle is
// looked up by its own key.
void CreatedRoadsAPI::setExtraComponentOnKartTrack(engine::Toggle* t_trees, engine::Toggle* t_props,
                                                   engine::Toggle* t_rail, const std::string& trackName) {
    switchOnStored(namePrefixExtraComponentOnKartTrack + trackName, {{t_props, kOptionWantPropsOnKartTrack},
                                                                     {t_rail, kOptionWantRailOnKartTrack},
                                                                     {t_trees, kOptionWantTreesOnKartTrack}});
}

} // namespace Ardent::RailKit
