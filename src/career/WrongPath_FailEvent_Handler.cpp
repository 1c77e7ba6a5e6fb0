#include "career/WrongPath_FailEvent_Handler.h"

void WrongPath_FailEvent_Handler::declare(engine::TypeBuilder<WrongPath_FailEvent_Handler>&) {}

SY_COMPONENT(WrongPath_FailEvent_Handler);
