// clang-format off
// Test-only pictures, numbered away from the program's own resources.
#pragma once

// 40 x 30: left half opaque red (200, 30, 30), right half fully transparent.
#define IDP_TEST_HALF_TRANSPARENT 9001
// A "PNG" resource whose bytes are no picture.
#define IDP_TEST_NOT_A_PICTURE    9002
// No resource has this number.
#define IDP_TEST_MISSING          9003
