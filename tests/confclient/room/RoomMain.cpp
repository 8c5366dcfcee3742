#include "RoomFixture.h"

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new roomtest::RoomEnvironment);
    return RUN_ALL_TESTS();
}
