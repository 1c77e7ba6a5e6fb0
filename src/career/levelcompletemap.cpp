/*
 * Switches off up to five map objects in Awake, before any Start runs, and skips unset ones;
 * nothing here switches them on again.
 */
#include "career/levelcompletemap.h"

void levelcompletemap::Awake() {
    for (auto* g : {&map1, &map2, &map3, &map4, &map5})
        if (engine::GameObject* o = g->get()) o->setActive(false);
}

void levelcompletemap::declare(engine::TypeBuilder<levelcompletemap>& t) {
    t.field("map1", &levelcompletemap::map1)
        .field("map2", &levelcompletemap::map2)
        .field("map3", &levelcompletemap::map3)
        .field("map4", &levelcompletemap::map4)
        .field("map5", &levelcompletemap::map5);
}

SY_COMPONENT(levelcompletemap);
