/*
 * Adds up the straight-line distance between physics steps and writes the running total to the
 * shared mileage text.
 */
#include "career/CalculateMileage.h"

#include "career/Gameplay_Script_Handler.h"
#include "career/NumberText.h"
#include "engine/ui/Text.h"

#include <glm/glm.hpp>

void CalculateMileage::Start() {
    // Without this the first step would count the distance from the world origin.
    lastPosition = transform().position();
}

void CalculateMileage::FixedUpdate() {
    const engine::Vec3 here = transform().position();
    // Distance has no sign, so reversing adds too; 20 units add 1.
    mileageCalculated += glm::distance(lastPosition, here) * kMileagePerUnit;
    if (Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get())
        if (engine::Text* t = g->mileageText.get()) t->text = NumberText::noDecimals(mileageCalculated);
    lastPosition = here;
}

void CalculateMileage::declare(engine::TypeBuilder<CalculateMileage>& t) {
    t.field("mileageCalculated", &CalculateMileage::mileageCalculated)
        .field("lastPosition", &CalculateMileage::lastPosition);
}

SY_COMPONENT(CalculateMileage);
