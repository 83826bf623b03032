#include "engine/core/world.h"
#include <gtest/gtest.h>
TEST(Smoke, Builds) { engine::World w; w.runFrame(1.0/60); }
