/*
 * Gives the engine's type builder the names of the two annotation fields of a node.
 */
#include "rail/bNode.h"

namespace Ardent::RailKit {

void bNode::declare(engine::TypeBuilder<bNode>& t) {
    t.field("switchBlockSwitchSideType", &bNode::switchBlockSwitchSideType)
        .field("crossStrightRailDirection", &bNode::crossStrightRailDirection);
}

SY_COMPONENT(bNode);

} // namespace Ardent::RailKit
