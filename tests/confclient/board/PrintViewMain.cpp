/*
 * Runs the linked tests inside one DialogsEnvironment, which GoogleTest owns and deletes.
 */
#include "DialogsFixture.h"

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new dialogstest::DialogsEnvironment);
    return RUN_ALL_TESTS();
}
