#include "RoomFixture.h"

// Registers the environment that the room tests share before any test runs.
static ::testing::Environment *const kRoomEnvironment =
    ::testing::AddGlobalTestEnvironment(new roomtest::RoomEnvironment);
