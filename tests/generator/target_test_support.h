#pragma once
// What the tests of the Target window's choices share: a target's place by
// its key (failing the test when there is none), and the main window's
// options at a size.
#include <gtest/gtest.h>

#include "target_choice.h"

namespace bitloom {

inline int Index(const char* key) {
    const int index = TargetIndex(key);
    EXPECT_GE(index, 0) << key;
    return index;
}

inline OutputOptions Main(const char* width = "12", const char* height = "10") {
    OutputOptions main;
    main.widthText = width;
    main.heightText = height;
    return main;
}

}  // namespace bitloom
