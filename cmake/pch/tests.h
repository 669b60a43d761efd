// The test programs' precompiled header: the standard headers of the project
// and GoogleTest, which every test source includes.
#pragma once

#include "standard.h"

#include <gtest/gtest.h>
