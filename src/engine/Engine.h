#pragma once
// Everything game code needs from the engine core.
#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneIO.h"
#include "engine/core/TypeRegistry.h"
#include "engine/store/KeyValueStore.h"
