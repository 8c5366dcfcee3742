#include "DialogsFixture.h"

// Registers the environment that loads the language library before any test runs.
static ::testing::Environment *const kDialogsEnvironment =
    ::testing::AddGlobalTestEnvironment(new dialogstest::DialogsEnvironment);
