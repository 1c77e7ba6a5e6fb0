/*
 * Sets a waiting train moving and keeps speeding it up. Start() runs release(), which collects the
 * cars, enables their walkers and hands over to accelerate(), which works through the same list.
 */
#include "career/TrainNPC_MovementIncrease.h"

#include "rail/SplineWalker.h"

using Ardent::RailKit::SplineWalker;

void TrainNPC_MovementIncrease::Start() {
    StartCoroutine(release());
}

engine::Routine TrainNPC_MovementIncrease::release() {
    co_await engine::seconds(kStartDelay);
    engine::Transform& t = transform();
    // Both children are fetched by index below, so the group must have at least two.
    if (t.childCount() < 2) {
        engine::logf("TrainNPC_MovementIncrease: '", gameObject()->path(), "' needs the train and its sign");
        co_return;
    }
    t.child(1)->setActive(true);
    engine::Transform& cars = t.child(0)->transform();
    // Only ever grows: entries past the child count stay and gain speed too.
    if (trainLocomotive.size() < static_cast<size_t>(cars.childCount()))
        trainLocomotive.resize(static_cast<size_t>(cars.childCount()));
    for (int i = 0; i < cars.childCount(); ++i) {
        engine::GameObject* car = cars.child(i);
        trainLocomotive[static_cast<size_t>(i)] = car;
        if (auto* w = car->getComponent<SplineWalker>()) w->setEnabled(true);
    }
    StartCoroutine(accelerate());
    co_await engine::seconds(kShowFor);
    t.child(1)->setActive(false);
}

engine::Routine TrainNPC_MovementIncrease::accelerate() {
    co_await engine::seconds(kStep);
    for (auto& car : trainLocomotive)
        if (car)
            if (auto* w = car->getComponent<SplineWalker>()) w->speed += kGain;
    // Each run makes one gain and starts the next, so the gains go on while coroutines run.
    StartCoroutine(accelerate());
}

void TrainNPC_MovementIncrease::declare(engine::TypeBuilder<TrainNPC_MovementIncrease>& t) {
    t.field("trainLocomotive", &TrainNPC_MovementIncrease::trainLocomotive);
}

SY_COMPONENT(TrainNPC_MovementIncrease);
