#pragma once
#include "engine/Engine.h"
#include "kit/Names.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Ardent::RailKit {

/// How a relay sends its message: a missing receiver is reported in the log, or not.
enum class SendMessageOptions : int32_t { RequireReceiver = 0, DontRequireReceiver = 1 };

/// Click relay on a scene object with a collider (the grid cells): a press on the object sends a
/// named message, with the object itself, to one receiver or to every object with a tag.
class OnMouseEventController : public engine::Component {
  public:
    std::string receiverMessageTag = Names::kGameControllerTag;
    engine::Ref<engine::GameObject> receiverGameObject;
    bool multiObjectMessage = false;
    std::string functionToCall = Names::kGotButtonClick;
    std::vector<engine::Ref<engine::GameObject>> GOList;
    SendMessageOptions sendMessageOption = SendMessageOptions::RequireReceiver;
    bool enabledCall = true;

    void Start() override;
    void OnMouseDown() override;

    static void declare(engine::TypeBuilder<OnMouseEventController>& t) {
        t.field("receiverMessageTag", &OnMouseEventController::receiverMessageTag)
            .field("receiverGameObject", &OnMouseEventController::receiverGameObject)
            .field("multiObjectMessage", &OnMouseEventController::multiObjectMessage)
            .field("functionToCall", &OnMouseEventController::functionToCall)
            .field("GOList", &OnMouseEventController::GOList)
            .field("sendMessageOption", &OnMouseEventController::sendMessageOption)
            .field("enabledCall", &OnMouseEventController::enabledCall);
    }
};

} // namespace Ardent::RailKit
