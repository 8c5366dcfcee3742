#include "KitFixture.h"

// Registers the environment that loads the language library before any test runs.
static ::testing::Environment *const kKitEnvironment =
    ::testing::AddGlobalTestEnvironment(new kittest::KitEnvironment);
