#pragma once
// A group of waiting passengers: each child walks its laid-out path when the doors open.
#include "engine/Engine.h"

class Person_MovementHandler : public engine::Component {
  public:
    static constexpr const char* kIsWalking = "isWalking";

    int totalPersons = 0;

    void Start() override;
    void initalize_Movement();
    void disableAll();

    static void declare(engine::TypeBuilder<Person_MovementHandler>& t);
};
