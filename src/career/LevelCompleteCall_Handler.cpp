#include "career/LevelCompleteCall_Handler.h"

void LevelCompleteCall_Handler::declare(engine::TypeBuilder<LevelCompleteCall_Handler>&) {}

SY_COMPONENT(LevelCompleteCall_Handler);
