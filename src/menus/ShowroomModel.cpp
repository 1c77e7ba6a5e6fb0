#include "menus/ShowroomModel.h"

SY_COMPONENT(ShowroomModel);
SY_COMPONENT(ShowroomTurntable);

void ShowroomModel::declare(engine::TypeBuilder<ShowroomModel>& t) {
    t.field("locomotiveTemplate", &ShowroomModel::locomotiveTemplate)
        .field("modelChild", &ShowroomModel::modelChild);
}

void ShowroomModel::Awake() {
    engine::GameObject* templ = engine::Resources::loadTemplate(locomotiveTemplate);
    if (!templ) {
        engine::logf("ShowroomModel: '", gameObject()->name(), "' has no locomotive template '",
                     locomotiveTemplate, "'; the platform stays empty");
        return;
    }
    engine::GameObject* part = templ->transform().find(modelChild);
    if (!part) {
        engine::logf("ShowroomModel: the template '", locomotiveTemplate, "' has no child '", modelChild,
                     "'; the platform stays empty");
        return;
    }
    engine::GameObject* copy = engine::instantiate(part, gameObject(), false);
    copy->setActive(true);
    model_ = copy;
}

void ShowroomTurntable::declare(engine::TypeBuilder<ShowroomTurntable>& t) {
    t.field("degreesPerSecond", &ShowroomTurntable::degreesPerSecond);
}

void ShowroomTurntable::Update() {
    transform().rotate(engine::Vec3(0.0f, degreesPerSecond * engine::Time::deltaTime(), 0.0f));
}
