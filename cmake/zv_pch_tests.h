#pragma once
// GoogleTest and GoogleMock, in the shared precompiled header when the tests are built.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
